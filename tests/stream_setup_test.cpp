// The record's reader and writer against the standard extraction and
// insertion, on identical streams set up every way the tests can think of:
// fields, state bits, what was thrown, how far the input got and what was
// written must all agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cls.h"
#include "memory_io.h"
#include "record_text.h"
#include "stream_buffers.h"

namespace {

constexpr std::size_t never = std::string::npos;

std::string fields(signed char c, std::int32_t i) {
  std::ostringstream out;
  out << c << "  " << i;
  return out.str();
}

std::string text(cls& r) {
  std::ostringstream out;
  out << r;
  return out.str();
}

// What a call threw, "" if nothing.
std::string attempt(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::ios_base::failure&) {
    return "failure";
  } catch (const test_error&) {
    return "test_error";
  }
  return "";
}

// Digits grouped by ones, twos and threes with an underscore.
struct grouping : std::numpunct<char> {
  char do_thousands_sep() const override { return '_'; }
  std::string do_grouping() const override { return "\1\2\3"; }
};

const std::locale& grouped() {
  static const std::locale loc(std::locale::classic(), new grouping);
  return loc;
}

// Makes the stream's locale classic again through copyfmt from a stream
// that never saw the record operators, or grouped.
void copy_locale(std::ios& s, const std::locale& loc) {
  std::ostringstream from;
  from.imbue(loc);
  s.copyfmt(from);
}

// ---- the reader

enum class source { string, byte, chunk3, unbuffered, file };

struct in_env {
  std::unique_ptr<std::streambuf> buf;
  std::unique_ptr<limited_sink> tie_buf;
  std::unique_ptr<std::ostream> tie;
  std::unique_ptr<std::istream> in;
  std::string file;

  in_env() = default;
  in_env(const in_env&) = delete;
  in_env& operator=(const in_env&) = delete;
  ~in_env() {
    in.reset();
    if (!file.empty()) std::remove(file.c_str());
  }

  void tie_to(std::size_t limit) {
    tie_buf = std::make_unique<limited_sink>(limit);
    tie = std::make_unique<std::ostream>(tie_buf.get());
    *tie << "prompt";
    in->tie(tie.get());
  }

  // What the stream's surroundings show: refills, the tie's output, and
  // the bytes left unread.
  std::string probe() const {
    std::string s;
    if (auto* b = dynamic_cast<chunk_source*>(buf.get())) {
      s += "underflows " + std::to_string(b->underflows) + "; ";
    }
    if (auto* b = dynamic_cast<unbuffered_source*>(buf.get())) {
      s += "underflows " + std::to_string(b->underflows) + "; ";
    }
    if (tie_buf) {
      s += "tie " + tie_buf->text + " " + std::to_string(tie_buf->syncs) + "; ";
    }
    std::streambuf* sb = in->rdbuf();
    if (sb == nullptr) return s + "no buffer";
    s += "left ";
    s += attempt([&] {
      for (int ch; (ch = sb->sbumpc()) != EOF;) s += static_cast<char>(ch);
    });
    return s;
  }
};

struct in_setup {
  const char* name;
  source kind;
  std::function<void(in_env&)> configure;
  std::size_t throw_at = never;
};

std::unique_ptr<in_env> make(const in_setup& k, const std::string& input) {
  auto e = std::make_unique<in_env>();
  switch (k.kind) {
    case source::string:
      e->buf = std::make_unique<std::stringbuf>(input);
      break;
    case source::byte:
      e->buf = std::make_unique<byte_buffer>(input);
      break;
    case source::chunk3:
      e->buf = std::make_unique<chunk_source>(input, 3, k.throw_at);
      break;
    case source::unbuffered:
      e->buf = std::make_unique<unbuffered_source>(input, k.throw_at);
      break;
    case source::file: {
      // An fstream tied to an output stream on its own file buffer: the
      // tie's flush may drop what the buffer had read ahead.
      static int n = 0;
      e->file = testing::TempDir() + "rececho_setup_" + std::to_string(n++);
      std::ofstream(e->file, std::ios::binary) << input;
      auto f = std::make_unique<std::fstream>(
          e->file, std::ios::in | std::ios::out | std::ios::binary);
      e->tie = std::make_unique<std::ostream>(f->rdbuf());
      f->tie(e->tie.get());
      e->in = std::move(f);
      break;
    }
  }
  if (!e->in) e->in = std::make_unique<std::istream>(e->buf.get());
  if (k.configure) k.configure(*e);
  return e;
}

void first_use(in_env& e) {
  cls r('q', 0);
  *e.in >> r;
}

std::vector<in_setup> in_setups() {
  std::vector<in_setup> v = {
      {"plain string", source::string, nullptr},
      {"plain byte buffer", source::byte, nullptr},
      {"plain three-byte refills", source::chunk3, nullptr},
      {"no get area", source::unbuffered, nullptr},
      {"hex", source::string, [](in_env& e) { *e.in >> std::hex; }},
      {"oct", source::chunk3, [](in_env& e) { *e.in >> std::oct; }},
      {"basefield 0", source::string,
       [](in_env& e) { e.in->unsetf(std::ios_base::basefield); }},
      {"dec and hex", source::string,
       [](in_env& e) { e.in->setf(std::ios_base::dec | std::ios_base::hex); }},
      {"noskipws", source::string, [](in_env& e) { *e.in >> std::noskipws; }},
      {"width", source::string, [](in_env& e) { e.in->width(2); }},
      {"exceptions failbit", source::string,
       [](in_env& e) { e.in->exceptions(std::ios_base::failbit); }},
      {"exceptions eofbit", source::chunk3,
       [](in_env& e) { e.in->exceptions(std::ios_base::eofbit); }},
      {"exceptions badbit", source::string,
       [](in_env& e) { e.in->exceptions(std::ios_base::badbit); }},
      {"tie", source::string, [](in_env& e) { e.tie_to(never); }},
      {"tie whose sync fails", source::chunk3, [](in_env& e) { e.tie_to(0); }},
      {"tie whose sync fails, exceptions badbit", source::string,
       [](in_env& e) {
         e.tie_to(0);
         e.tie->exceptions(std::ios_base::badbit);
       }},
      {"fstream tied to its own buffer", source::file, nullptr},
      {"tied to its own buffer, which drops its read-ahead", source::chunk3,
       [](in_env& e) {
         e.tie = std::make_unique<std::ostream>(e.buf.get());
         e.in->tie(e.tie.get());
       }},
      {"locale imbued before first use", source::string,
       [](in_env& e) { e.in->imbue(grouped()); }},
      {"locale imbued after first use", source::string,
       [](in_env& e) {
         first_use(e);
         e.in->imbue(grouped());
       }},
      {"locale from copyfmt after first use", source::chunk3,
       [](in_env& e) {
         first_use(e);
         copy_locale(*e.in, grouped());
       }},
      {"classic again from copyfmt", source::string,
       [](in_env& e) {
         e.in->imbue(grouped());
         first_use(e);
         copy_locale(*e.in, std::locale::classic());
       }},
      {"null rdbuf", source::string, [](in_env& e) { e.in->rdbuf(nullptr); }},
      {"failed before", source::string,
       [](in_env& e) { e.in->setstate(std::ios_base::failbit); }},
  };
  // Buffers that throw at a byte, with and without badbit in exceptions.
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 8u}) {
    v.push_back({"refill throws", source::chunk3, nullptr, k});
    v.push_back({"uflow throws", source::unbuffered, nullptr, k});
    v.push_back({"refill throws, exceptions badbit", source::chunk3,
                 [](in_env& e) { e.in->exceptions(std::ios_base::badbit); },
                 k});
  }
  return v;
}

// One input through the record's reader on one stream and through the
// standard extraction on another set up the same way.
void compare_reads(const in_setup& k, const std::string& input) {
  SCOPED_TRACE(std::string(k.name) + " (throw at " +
               (k.throw_at == never ? "-" : std::to_string(k.throw_at)) +
               ") on " + testing::PrintToString(input));
  auto a = make(k, input);
  auto b = make(k, input);
  cls r('q', 42);
  signed char c = 'q';
  std::int32_t i = 42;
  for (int step = 0; step < 8; ++step) {
    const std::string ta = attempt([&] { *a->in >> r; });
    const std::string tb = attempt([&] { *b->in >> c >> i; });
    ASSERT_EQ(ta, tb);
    ASSERT_EQ(text(r), fields(c, i));
    ASSERT_EQ(a->in->rdstate(), b->in->rdstate());
    if (!*a->in || !ta.empty()) break;
  }
  ASSERT_EQ(a->probe(), b->probe());
}

const char* const fixed_inputs[] = {
    "a 5 b 6 c 7",
    "b 5\n",
    "12 34",
    "x y",
    "-7 +-3",
    "a 99999999999 b 1",
    "a -2147483649 ",
    "b",
    " \n ",
    "",
    "a 1_2 b 12_34",
    "b 1_2",
    "a 0x1f b 017 c 0",
    "a 1,234 b +",
    "a 2147483647 b -2147483648 c 4294967296",
};

// Generated inputs: atoms of records and of the ways they go wrong.
std::string generate(std::uint32_t& seed) {
  static const std::vector<std::string> atoms = {
      "+",
      "-",
      "0",
      "7",
      "42",
      "000",
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "4294967296",
      "9223372036854775808",
      "123456789012345678901234567890",
      " ",
      "  ",
      "\t",
      "\n",
      "\v",
      "\f",
      "\r",
      "\r\n",
      std::string(1, '\0'),
      "\x80",
      "\xff",
      "\xa0",
      "a",
      "x",
      "Z",
      ".",
      ",",
      "_",
      "e",
      "0x",
      "1e5"};
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;  // fixed, the same everywhere
    return seed >> 8;
  };
  std::string s;
  const std::uint32_t n = next() % 14;
  for (std::uint32_t k = 0; k < n; ++k) s += atoms[next() % atoms.size()];
  return s;
}

void PrintTo(const in_setup& k, std::ostream* os) { *os << k.name; }

class ReaderSetup : public testing::TestWithParam<in_setup> {};

TEST_P(ReaderSetup, ReadsAsTheStandardExtraction) {
  const in_setup& k = GetParam();
  for (const char* input : fixed_inputs) compare_reads(k, input);
  // Most set-ups see a few hundred generated inputs; the plain ones, which
  // the fast path serves, many more.
  const int count =
      k.configure == nullptr && k.throw_at == never && k.kind != source::file
          ? 20000
          : 300;
  std::uint32_t seed = 20261220;
  for (int n = 0; n < count; ++n) {
    compare_reads(k, generate(seed));
    if (HasFatalFailure()) return;
  }
}

std::string setup_name(const testing::TestParamInfo<in_setup>& info) {
  return "n" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Setups, ReaderSetup, testing::ValuesIn(in_setups()),
                         setup_name);

// ---- the writer and the line end

struct out_env {
  std::unique_ptr<std::streambuf> buf;
  std::unique_ptr<limited_sink> tie_buf;
  std::unique_ptr<std::ostream> tie;
  std::unique_ptr<std::ostream> out;

  std::string probe() const {
    std::string s;
    if (auto* b = dynamic_cast<std::stringbuf*>(buf.get())) s = b->str();
    if (auto* b = dynamic_cast<limited_sink*>(buf.get())) {
      s = b->text + " " + std::to_string(b->syncs);
    }
    if (tie_buf) s += "; tie " + tie_buf->text;
    return s;
  }
};

struct out_setup {
  const char* name;
  std::size_t limit;  // never: a string buffer; else a limited sink
  bool throws;
  std::function<void(out_env&)> configure;
  std::function<void(std::ostream&)> each;  // before every write
};

std::unique_ptr<out_env> make(const out_setup& k) {
  auto e = std::make_unique<out_env>();
  if (k.limit == never) {
    e->buf = std::make_unique<std::stringbuf>();
  } else {
    e->buf = std::make_unique<limited_sink>(k.limit, k.throws);
  }
  e->out = std::make_unique<std::ostream>(e->buf.get());
  if (k.configure) k.configure(*e);
  return e;
}

void out_first_use(out_env& e) {
  cls r('f', 1234567);
  *e.out << r;
}

void out_tie_to(out_env& e, std::size_t limit) {
  e.tie_buf = std::make_unique<limited_sink>(limit);
  e.tie = std::make_unique<std::ostream>(e.tie_buf.get());
  *e.tie << "prompt";
  e.out->tie(e.tie.get());
}

std::vector<out_setup> out_setups() {
  using f = std::ios_base;
  auto padded = [](f::fmtflags adjust) {
    return [adjust](std::ostream& o) {
      o.width(8);
      o.fill('*');
      o.setf(adjust, f::adjustfield);
    };
  };
  std::vector<out_setup> v = {
      {"plain", never, false, nullptr, nullptr},
      {"oct", never, false, [](out_env& e) { *e.out << std::oct; }, nullptr},
      {"hex uppercase showbase", never, false,
       [](out_env& e) {
         *e.out << std::hex << std::uppercase << std::showbase;
       },
       nullptr},
      {"basefield 0", never, false,
       [](out_env& e) { e.out->unsetf(f::basefield); }, nullptr},
      {"oct and hex", never, false,
       [](out_env& e) { e.out->setf(f::oct | f::hex); }, nullptr},
      {"showpos", never, false, [](out_env& e) { *e.out << std::showpos; },
       nullptr},
      {"uppercase showbase", never, false,
       [](out_env& e) { *e.out << std::uppercase << std::showbase; }, nullptr},
      {"width and fill, left", never, false, nullptr, padded(f::left)},
      {"width and fill, internal", never, false, nullptr, padded(f::internal)},
      {"width and fill, right", 5, false, nullptr, padded(f::right)},
      {"unitbuf", never, false, [](out_env& e) { *e.out << std::unitbuf; },
       nullptr},
      {"unitbuf, counting syncs", 1000, false,
       [](out_env& e) { *e.out << std::unitbuf; }, nullptr},
      {"tie, written to before each write", never, false,
       [](out_env& e) { out_tie_to(e, never); },
       [](std::ostream& o) { *o.tie() << '.'; }},
      {"tie whose sync fails", 1000, false,
       [](out_env& e) { out_tie_to(e, 0); }, nullptr},
      {"tie whose sync fails, exceptions badbit", never, false,
       [](out_env& e) {
         out_tie_to(e, 0);
         e.tie->exceptions(f::badbit);
       },
       nullptr},
      {"exceptions failbit", never, false,
       [](out_env& e) { e.out->exceptions(f::failbit); }, nullptr},
      {"locale imbued before first use", never, false,
       [](out_env& e) { e.out->imbue(grouped()); }, nullptr},
      {"locale imbued after first use", never, false,
       [](out_env& e) {
         out_first_use(e);
         e.out->imbue(grouped());
       },
       nullptr},
      {"locale from copyfmt after first use", never, false,
       [](out_env& e) {
         out_first_use(e);
         copy_locale(*e.out, grouped());
       },
       nullptr},
      {"null rdbuf", never, false, [](out_env& e) { e.out->rdbuf(nullptr); },
       nullptr},
  };
  // Sinks that take only k bytes, failing or throwing past them.
  for (std::size_t k : {0u, 1u, 3u, 4u, 5u, 9u, 13u, 17u, 30u}) {
    v.push_back({"limited", k, false, nullptr, nullptr});
    v.push_back({"limited, exceptions badbit", k, false,
                 [](out_env& e) { e.out->exceptions(f::badbit); }, nullptr});
    v.push_back({"throwing", k, true, nullptr, nullptr});
    v.push_back({"throwing, exceptions badbit", k, true,
                 [](out_env& e) { e.out->exceptions(f::badbit); }, nullptr});
  }
  return v;
}

void PrintTo(const out_setup& k, std::ostream* os) { *os << k.name; }

class WriterSetup : public testing::TestWithParam<out_setup> {};

// Each record through the record's writer on one stream and through the
// standard insertion on another set up the same way.
TEST_P(WriterSetup, WritesAsTheStandardInsertion) {
  const out_setup& k = GetParam();
  SCOPED_TRACE(std::string(k.name) + " (limit " +
               (k.limit == never ? "-" : std::to_string(k.limit)) + ")");
  auto a = make(k);
  auto b = make(k);
  const std::pair<signed char, std::int32_t> records[] = {
      {'a', 10},        {' ', 0},        {'x', -7}, {'m', INT32_MIN},
      {'M', INT32_MAX}, {'\0', 1234567}, {'7', 99}, {'-', -100000000},
  };
  for (const auto& rec : records) {
    cls r(rec.first, rec.second);
    if (k.each) {
      k.each(*a->out);
      k.each(*b->out);
    }
    const std::string ta = attempt([&] { *a->out << r; });
    const std::string tb =
        attempt([&] { *b->out << rec.first << "  " << rec.second; });
    ASSERT_EQ(ta, tb) << testing::PrintToString(text(r));
    ASSERT_EQ(a->out->rdstate(), b->out->rdstate());
    ASSERT_EQ(a->out->width(), b->out->width());
    ASSERT_EQ(a->probe(), b->probe());
  }
  a->out->clear();
  b->out->clear();
  EXPECT_EQ(attempt([&] { a->out->flush(); }),
            attempt([&] { b->out->flush(); }));
  EXPECT_EQ(a->probe(), b->probe());
}

std::string out_setup_name(const testing::TestParamInfo<out_setup>& info) {
  return "n" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Setups, WriterSetup, testing::ValuesIn(out_setups()),
                         out_setup_name);

}  // namespace
