// The record's reader and writer against the standard extraction and
// insertion, on identical streams set up every way the tests can think of:
// fields, state bits, what was thrown, how far the input got, what was
// written and every byte of the buffers must all agree.
#include <gtest/gtest.h>

#include <cctype>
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
#include "input_buffer.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

constexpr std::size_t never = std::string::npos;

// A row's name as a test name: letters and digits, words joined by '_'.
std::string test_name(const std::string& name) {
  std::string s;
  for (char ch : name) {
    if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
      s += ch;
    } else if (!s.empty() && s.back() != '_') {
      s += '_';
    }
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

// ---- the classic-facet cache

// The cache as a fresh process has it (cold), or as it is once the fast
// path has been taken (warm): a row must give the standard's result either
// way, whatever ran before it. Warm, a plain stream over the program's own
// buffers takes the fast path from its first record; cold, it cannot.
testing::AssertionResult set_cache(bool warm) {
  cool_classic_cache();
  if (warm) warm_classic_cache();
  input_buffer ib(memory_source("a 1 "), nullptr, 64);
  std::istream in(&ib);
  memory_sink sink;
  output_buffer ob(sink, 64);
  std::ostream out(&ob);
  if (plain_record_input(in) != warm || plain_record_output(out) != warm) {
    return testing::AssertionFailure() << "the fast path is not as meant";
  }
  if (warm) {
    cls r('q', 0);
    in >> r;
    out << r;
    if (!in || !out || ob.room() != 60) {
      return testing::AssertionFailure() << "the fast path was not taken";
    }
  }
  return testing::AssertionSuccess();
}

const char* cache_name(bool warm) { return warm ? "warm cache" : "cold cache"; }

// ---- the reader

// The buffer under the stream: a string, buffers of the user's kind, a
// file, or the program's own input buffer over memory.
enum class source { string, byte, chunk3, unbuffered, file, user, own };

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
    if (auto* b = dynamic_cast<user_buffer*>(buf.get())) s += b->probe() + "; ";
    if (auto* b = dynamic_cast<input_buffer*>(buf.get())) {
      s += "at " + std::to_string(b->position()) + " line " +
           std::to_string(b->history().line(b->next())) + "; ";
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
  std::string name;
  source kind;
  std::function<void(in_env&)> configure;
  std::size_t throw_at = never;
  std::size_t refill = 4096;  // of a user's buffer or the program's own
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
    case source::user: {
      user_buffer::config c;
      c.input = input;
      c.refill = k.refill;
      e->buf = std::make_unique<user_buffer>(c);
      break;
    }
    case source::own:
      e->buf = std::make_unique<input_buffer>(memory_source(input, k.refill),
                                              nullptr, 64);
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

// After a first read, init() again under a grouping global locale.
void init_grouped(in_env& e) {
  first_use(e);
  const global_locale g(grouped());
  reopen::init_again(*e.in);
}

// Numbers flipped by the facets basic_ios keeps, then the classic locale
// brought in by ios_base::imbue alone, which leaves those facets in place.
void base_imbue_classic(std::ios& s) {
  s.imbue(flipping());
  static_cast<std::ios_base&>(s).imbue(std::locale::classic());
}

// White space by a ctype in which ',' is white space, kept by basic_ios,
// then the classic locale brought in by ios_base::imbue alone.
void base_imbue_classic_over_commas(std::ios& s) {
  s.imbue(comma_space());
  static_cast<std::ios_base&>(s).imbue(std::locale::classic());
}

// eofbit alone, as a read that stopped at the end of the input leaves it,
// with the bytes in the buffer that a read in place would take.
void at_the_end(in_env& e) {
  e.in->rdbuf()->sgetc();
  e.in->setstate(std::ios_base::eofbit);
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
      {"at the end before", source::string, at_the_end},
      {"user buffer, at the end before", source::user, at_the_end},
      {"own buffer, at the end before", source::own, at_the_end},
      {"init again under a grouping global locale", source::string,
       init_grouped},
      {"init again under a grouping global locale, three-byte refills",
       source::chunk3, init_grouped},
      {"ios_base imbue back to classic after first use", source::string,
       [](in_env& e) {
         first_use(e);
         base_imbue_classic(*e.in);
       }},
      {"ios_base imbue back to classic before first use", source::string,
       [](in_env& e) { base_imbue_classic(*e.in); }},
      {"ios_base imbue of a grouping locale after first use", source::string,
       [](in_env& e) {
         first_use(e);
         static_cast<std::ios_base&>(*e.in).imbue(grouped());
       }},
      {"own buffer, locale imbued after first use", source::own,
       [](in_env& e) {
         first_use(e);
         e.in->imbue(grouped());
       }},
      {"own buffer, locale from copyfmt after first use", source::own,
       [](in_env& e) {
         first_use(e);
         copy_locale(*e.in, grouped());
       }},
      {"own buffer, classic again from copyfmt", source::own,
       [](in_env& e) {
         e.in->imbue(grouped());
         first_use(e);
         copy_locale(*e.in, std::locale::classic());
       }},
      {"own buffer, init again under a grouping global locale", source::own,
       init_grouped},
      {"own buffer, ios_base imbue back to classic", source::own,
       [](in_env& e) {
         first_use(e);
         base_imbue_classic(*e.in);
       }},
      {"ios_base imbue back to classic over a comma-spacing ctype",
       source::string,
       [](in_env& e) { base_imbue_classic_over_commas(*e.in); }},
      {"own buffer, ios_base imbue back to classic over a comma-spacing ctype",
       source::own, [](in_env& e) { base_imbue_classic_over_commas(*e.in); }},
      {"own buffer, hex", source::own, [](in_env& e) { *e.in >> std::hex; }},
      {"own buffer, oct", source::own, [](in_env& e) { *e.in >> std::oct; }},
      {"own buffer, basefield 0", source::own,
       [](in_env& e) { e.in->unsetf(std::ios_base::basefield); }},
      {"own buffer, dec and hex", source::own,
       [](in_env& e) { e.in->setf(std::ios_base::dec | std::ios_base::hex); }},
      {"own buffer, tie", source::own, [](in_env& e) { e.tie_to(never); }},
      {"own buffer, noskipws", source::own,
       [](in_env& e) { *e.in >> std::noskipws; }},
      {"own buffer, exceptions failbit", source::own,
       [](in_env& e) { e.in->exceptions(std::ios_base::failbit); }},
  };
  // Refills that end anywhere in a record: a user's buffer, whose bytes
  // after the get area are the input's next ones, and the program's own.
  for (std::size_t k : {1u, 2u, 4u, 5u, 11u, 12u, 13u, 4096u}) {
    v.push_back({"user buffer, refills of " + std::to_string(k), source::user,
                 nullptr, never, k});
    v.push_back({"own buffer, reads of " + std::to_string(k), source::own,
                 nullptr, never, k});
  }
  // Buffers that throw at a byte, with and without badbit in exceptions.
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 8u}) {
    const std::string at = " at " + std::to_string(k);
    v.push_back({"refill throws" + at, source::chunk3, nullptr, k});
    v.push_back({"uflow throws" + at, source::unbuffered, nullptr, k});
    v.push_back({"refill throws, exceptions badbit" + at, source::chunk3,
                 [](in_env& e) { e.in->exceptions(std::ios_base::badbit); },
                 k});
  }
  return v;
}

// One input through the record's reader on one stream and through the
// standard extraction on another set up the same way, the cache cold or warm
// before either is made. Warm, a row of the program's own buffer that sets
// nothing up must reach the fast path.
void compare_reads(const in_setup& k, const std::string& input, bool warm) {
  SCOPED_TRACE(k.name + " on " + testing::PrintToString(input) + ", " +
               cache_name(warm));
  ASSERT_TRUE(set_cache(warm));
  auto a = make(k, input);
  auto b = make(k, input);
  if (warm && k.kind == source::own && !k.configure) {
    ASSERT_TRUE(plain_record_input(*a->in));
  }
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
    // Long enough that a fast path could take them whole.
    "b 1_234            c 5            ",
    "a 1 b 22 c 333 d 4444444444 e -2147483648 f 12345678901 g 0000000000007 ",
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
  for (const char* input : fixed_inputs) {
    for (bool warm : {false, true}) compare_reads(k, input, warm);
    if (HasFatalFailure()) return;
  }
  // Most set-ups see a few hundred generated inputs, in turn on a cold and
  // a warm cache; the plain ones, which the fast path serves, many more.
  const bool plain = k.configure == nullptr && k.throw_at == never &&
                     k.kind != source::file && k.kind != source::user &&
                     k.kind != source::own;
  const int count = plain ? 20000 : 300;
  std::uint32_t seed = 20261220;
  for (int n = 0; n < count; ++n) {
    compare_reads(k, generate(seed), n % 2 == 1);
    if (HasFatalFailure()) return;
  }
}

std::string setup_name(const testing::TestParamInfo<in_setup>& info) {
  return test_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Setups, ReaderSetup, testing::ValuesIn(in_setups()),
                         setup_name);

// ---- the writer and the line end

// The buffer under the stream: an empty string, a string built from text
// and written at an offset, a sink that takes only so many bytes, a user's
// buffer with so much room, or the program's own output buffer.
enum class sink { string, string_text, limited, user, own };

const char* const initial_text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct out_env {
  std::unique_ptr<std::streambuf> buf;
  std::unique_ptr<limited_sink> tie_buf;
  std::unique_ptr<std::ostream> tie;
  memory_sink to;
  std::unique_ptr<std::ostream> out;

  std::string probe() const {
    std::string s;
    if (auto* b = dynamic_cast<std::stringbuf*>(buf.get())) s = b->str();
    if (auto* b = dynamic_cast<limited_sink*>(buf.get())) {
      s = b->text + " " + std::to_string(b->syncs);
    }
    if (auto* b = dynamic_cast<user_buffer*>(buf.get())) s = b->probe();
    if (auto* b = dynamic_cast<output_buffer*>(buf.get())) {
      s = *to.text + " " + std::to_string(b->error()) + " area " +
          areas::put_area(*b);
    }
    if (tie_buf) s += "; tie " + tie_buf->text;
    return s;
  }
};

struct out_setup {
  std::string name;
  sink kind;
  std::size_t size;  // the offset, the limit, the room, the buffer's size
  bool throws;
  std::function<void(out_env&)> configure;
  std::function<void(std::ostream&)> each = nullptr;   // before every write
  std::function<void(std::ostream&)> after = nullptr;  // after every write
  std::ios_base::openmode mode = std::ios_base::out;   // of a string
};

std::unique_ptr<out_env> make(const out_setup& k) {
  auto e = std::make_unique<out_env>();
  switch (k.kind) {
    case sink::string:
      e->buf = std::make_unique<std::stringbuf>(k.mode);
      break;
    case sink::string_text:
      e->buf = std::make_unique<std::stringbuf>(initial_text, k.mode);
      break;
    case sink::limited:
      e->buf = std::make_unique<limited_sink>(k.size, k.throws);
      break;
    case sink::user: {
      user_buffer::config c;
      c.room = k.size;
      e->buf = std::make_unique<user_buffer>(c);
      break;
    }
    case sink::own:
      e->buf = std::make_unique<output_buffer>(e->to, k.size);
      break;
  }
  e->out = std::make_unique<std::ostream>(e->buf.get());
  if (k.kind == sink::string_text) {
    e->out->seekp(static_cast<std::streamoff>(k.size));
  }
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

void out_init_grouped(out_env& e) {
  out_first_use(e);
  const global_locale g(grouped());
  reopen::init_again(*e.out);
}

// Text written unformatted, which asks nothing of the fill (libc++ sets it
// on any formatted insertion), so that a string has room for a record
// after it.
void room_first(std::ostream& o) {
  const std::string dots(50, '.');
  o.write(dots.data(), static_cast<std::streamsize>(dots.size()));
}

// A character padded after the write, under a locale whose widen(' ') is
// '_': the fill is whatever the write left it.
void pad_widened(std::ostream& o) {
  o.imbue(widening());
  o.width(6);
  o << 'x';
  o.imbue(std::locale::classic());
}

// The stream's locale the classic one again, with the ctype of loc (whose
// num_put is the classic one) still cached.
void cached_ctype_of(std::ostream& o, const std::locale& loc) {
  o.imbue(loc);
  static_cast<std::ios_base&>(o).imbue(std::locale::classic());
}

// A character padded after the write: the fill is whatever the write left.
void pad_char(std::ostream& o) {
  o.width(6);
  o << 'x';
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
  const auto s = sink::string;
  std::vector<out_setup> v = {
      {"plain", s, 0, false, nullptr, nullptr},
      {"oct", s, 0, false, [](out_env& e) { *e.out << std::oct; }, nullptr},
      {"hex uppercase showbase", s, 0, false,
       [](out_env& e) {
         *e.out << std::hex << std::uppercase << std::showbase;
       },
       nullptr},
      {"basefield 0", s, 0, false,
       [](out_env& e) { e.out->unsetf(f::basefield); }, nullptr},
      {"oct and hex", s, 0, false,
       [](out_env& e) { e.out->setf(f::oct | f::hex); }, nullptr},
      {"showpos", s, 0, false, [](out_env& e) { *e.out << std::showpos; },
       nullptr},
      {"uppercase showbase", s, 0, false,
       [](out_env& e) { *e.out << std::uppercase << std::showbase; }, nullptr},
      {"width and fill, left", s, 0, false, nullptr, padded(f::left)},
      {"width and fill, internal", s, 0, false, nullptr, padded(f::internal)},
      {"width and fill, right", sink::limited, 5, false, nullptr,
       padded(f::right)},
      {"unitbuf", s, 0, false, [](out_env& e) { *e.out << std::unitbuf; },
       nullptr},
      {"unitbuf, counting syncs", sink::limited, 1000, false,
       [](out_env& e) { *e.out << std::unitbuf; }, nullptr},
      {"tie, written to before each write", s, 0, false,
       [](out_env& e) { out_tie_to(e, never); },
       [](std::ostream& o) { *o.tie() << '.'; }},
      {"tie whose sync fails", sink::limited, 1000, false,
       [](out_env& e) { out_tie_to(e, 0); }, nullptr},
      {"tie whose sync fails, exceptions badbit", s, 0, false,
       [](out_env& e) {
         out_tie_to(e, 0);
         e.tie->exceptions(f::badbit);
       },
       nullptr},
      {"exceptions failbit", s, 0, false,
       [](out_env& e) { e.out->exceptions(f::failbit); }, nullptr},
      // failbit alone, which a failed insertion of the user's may leave.
      {"failed before", s, 0, false,
       [](out_env& e) { e.out->setstate(f::failbit); }, nullptr},
      {"user buffer, failed before", sink::user, 64, false,
       [](out_env& e) { e.out->setstate(f::failbit); }, nullptr},
      {"own buffer, failed before", sink::own, 64, false,
       [](out_env& e) { e.out->setstate(f::failbit); }, nullptr},
      {"locale imbued before first use", s, 0, false,
       [](out_env& e) { e.out->imbue(grouped()); }, nullptr},
      {"locale imbued after first use", s, 0, false,
       [](out_env& e) {
         out_first_use(e);
         e.out->imbue(grouped());
       },
       nullptr},
      {"locale from copyfmt after first use", s, 0, false,
       [](out_env& e) {
         out_first_use(e);
         copy_locale(*e.out, grouped());
       },
       nullptr},
      {"null rdbuf", s, 0, false, [](out_env& e) { e.out->rdbuf(nullptr); },
       nullptr},
      {"init again under a grouping global locale", s, 0, false,
       out_init_grouped, nullptr},
      {"ios_base imbue back to classic after first use", s, 0, false,
       [](out_env& e) {
         out_first_use(e);
         base_imbue_classic(*e.out);
       },
       nullptr},
      {"ios_base imbue back to classic before first use", s, 0, false,
       [](out_env& e) { base_imbue_classic(*e.out); }, nullptr},
      {"padded after a write under a widening locale", s, 0, false,
       [](out_env& e) { room_first(*e.out); }, nullptr, pad_widened},
      {"fill 0xff, padded after a write under a widening locale", s, 0, false,
       [](out_env& e) {
         e.out->fill('\xff');
         room_first(*e.out);
       },
       nullptr, pad_widened},
      {"in and out string", s, 0, false, nullptr, nullptr, nullptr,
       f::in | f::out},
      {"in and out string from text at its end", sink::string_text, 36, false,
       nullptr, nullptr, nullptr, f::in | f::out | f::ate},
      {"own buffer, locale imbued after first use", sink::own, 64, false,
       [](out_env& e) {
         out_first_use(e);
         e.out->imbue(grouped());
       },
       nullptr},
      {"own buffer, locale from copyfmt after first use", sink::own, 64, false,
       [](out_env& e) {
         out_first_use(e);
         copy_locale(*e.out, grouped());
       },
       nullptr},
      {"own buffer, classic again from copyfmt", sink::own, 64, false,
       [](out_env& e) {
         e.out->imbue(grouped());
         out_first_use(e);
         copy_locale(*e.out, std::locale::classic());
       },
       nullptr},
      {"own buffer, init again under a grouping global locale", sink::own, 64,
       false, out_init_grouped, nullptr},
      {"own buffer, ios_base imbue back to classic", sink::own, 64, false,
       [](out_env& e) {
         out_first_use(e);
         base_imbue_classic(*e.out);
       },
       nullptr},
      {"own buffer, padded after a write under a widening locale", sink::own,
       64, false, nullptr, nullptr, pad_widened},
      // The classic locale and its num_put, and another ctype cached: the
      // fill, not yet fixed, comes from that ctype, where the insertion of
      // the integer asks for it.
      {"own buffer, a widening ctype cached under the classic locale",
       sink::own, 64, false,
       [](out_env& e) { cached_ctype_of(*e.out, widening()); }, nullptr,
       pad_char},
      {"own buffer, a ctype whose widen throws cached under the classic "
       "locale",
       sink::own, 64, false,
       [](out_env& e) { cached_ctype_of(*e.out, throwing_widen()); }, nullptr},
      {"own buffer, a ctype whose widen throws cached under the classic "
       "locale, exceptions badbit",
       sink::own, 64, false,
       [](out_env& e) {
         cached_ctype_of(*e.out, throwing_widen());
         e.out->exceptions(f::badbit);
       },
       nullptr},
      {"own buffer, showpos", sink::own, 64, false,
       [](out_env& e) { *e.out << std::showpos; }, nullptr},
      {"own buffer, oct", sink::own, 64, false,
       [](out_env& e) { *e.out << std::oct; }, nullptr},
      {"own buffer, hex", sink::own, 64, false,
       [](out_env& e) { *e.out << std::hex; }, nullptr},
      {"own buffer, basefield 0", sink::own, 64, false,
       [](out_env& e) { e.out->unsetf(f::basefield); }, nullptr},
      {"own buffer, oct and hex", sink::own, 64, false,
       [](out_env& e) { e.out->setf(f::oct | f::hex); }, nullptr},
      {"own buffer, unitbuf", sink::own, 64, false,
       [](out_env& e) { *e.out << std::unitbuf; }, nullptr},
  };
  // Sinks that take only k bytes, failing or throwing past them.
  for (std::size_t k : {0u, 1u, 3u, 4u, 5u, 9u, 13u, 17u, 30u}) {
    const std::string n = " " + std::to_string(k) + " bytes";
    v.push_back({"limited" + n, sink::limited, k, false, nullptr, nullptr});
    v.push_back({"limited, exceptions badbit" + n, sink::limited, k, false,
                 [](out_env& e) { e.out->exceptions(f::badbit); }, nullptr});
    v.push_back({"throwing" + n, sink::limited, k, true, nullptr, nullptr});
    v.push_back({"throwing, exceptions badbit" + n, sink::limited, k, true,
                 [](out_env& e) { e.out->exceptions(f::badbit); }, nullptr});
  }
  // A user's buffer with exactly k bytes of room, guard bytes after it.
  for (std::size_t k = 0; k <= 40; ++k) {
    v.push_back({"user buffer, room " + std::to_string(k), sink::user, k, false,
                 nullptr, nullptr});
  }
  // Put areas over bytes already there: a string built from text, written
  // at every offset into it.
  for (std::size_t k = 0; k <= 36; ++k) {
    const std::string at = " at " + std::to_string(k);
    v.push_back({"string from text, written" + at, sink::string_text, k, false,
                 nullptr, nullptr});
    v.push_back({"in and out string from text, written" + at, sink::string_text,
                 k, false, nullptr, nullptr, nullptr, f::in | f::out});
  }
  // The program's own buffer, from too small for a record to the size the
  // program uses.
  for (std::size_t k : {1u, 2u, 7u, 15u, 16u, 17u, 31u, 1u << 17}) {
    v.push_back({"own buffer of " + std::to_string(k), sink::own, k, false,
                 nullptr, nullptr});
  }
  return v;
}

void PrintTo(const out_setup& k, std::ostream* os) { *os << k.name; }

class WriterSetup : public testing::TestWithParam<out_setup> {};

// Each record through the record's writer on one stream and through the
// standard insertion on another set up the same way, the cache cold or warm
// before either is made. Warm, a row of the program's own buffer that sets
// nothing up must reach the fast path with its first record.
void compare_writes(const out_setup& k, bool warm) {
  SCOPED_TRACE(k.name + ", " + cache_name(warm));
  ASSERT_TRUE(set_cache(warm));
  auto a = make(k);
  auto b = make(k);
  if (warm && k.kind == sink::own && !k.configure && k.size >= 16) {
    ASSERT_TRUE(plain_record_output(*a->out));
  }
  const std::pair<signed char, std::int32_t> records[] = {
      {'a', 10},        {' ', 0},        {'x', -7}, {'m', INT32_MIN},
      {'M', INT32_MAX}, {'\0', 1234567}, {'7', 99}, {'-', -100000000},
  };
  for (const auto& rec : records) {
    cls r(rec.first, rec.second);
    for (bool line_end : {false, true}) {
      if (k.each) {
        k.each(*a->out);
        k.each(*b->out);
      }
      // A line end between records is the standard insertion on both:
      // the record's text must leave the buffer as the standard would.
      const std::string ta = attempt([&] {
        if (line_end) {
          *a->out << '\n';
        } else {
          *a->out << r;
        }
      });
      const std::string tb = attempt([&] {
        if (line_end) {
          *b->out << '\n';
        } else {
          *b->out << rec.first << "  " << rec.second;
        }
      });
      ASSERT_EQ(ta, tb) << testing::PrintToString(text(r));
      ASSERT_EQ(a->out->rdstate(), b->out->rdstate());
      ASSERT_EQ(a->out->width(), b->out->width());
      ASSERT_EQ(a->probe(), b->probe());
      if (k.after) {
        ASSERT_EQ(attempt([&] { k.after(*a->out); }),
                  attempt([&] { k.after(*b->out); }));
        ASSERT_EQ(a->out->rdstate(), b->out->rdstate());
        ASSERT_EQ(a->probe(), b->probe());
      }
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

TEST_P(WriterSetup, WritesAsTheStandardInsertion) {
  for (bool warm : {false, true}) {
    compare_writes(GetParam(), warm);
    if (HasFatalFailure()) return;
  }
}

std::string out_setup_name(const testing::TestParamInfo<out_setup>& info) {
  return test_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Setups, WriterSetup, testing::ValuesIn(out_setups()),
                         out_setup_name);

}  // namespace
