// The record's writer on the program's own output buffer against the
// standard insertion of a character, two spaces and a 32-bit integer. The
// input picks the buffer's size, the plan of the sink under it (how much
// each write takes, which one fails or moves nothing), the classic-facet
// cache warm or cold, and steps: records, line ends, flushes, and changes
// to the stream's state, format, fill, locale, tie and exceptions.
//
// The standard side runs on two streams: one on a user's buffer that keeps
// the output buffer's promise (a put area of the same size, drained into a
// sink with the same plan when it fills or syncs, a failed write kept), so
// that every write reaching the sink, every byte still held and every
// state bit must be the same; and one on a string, whose text the bytes
// that reached the sink must begin, and equal with those held until a
// write fails. At the end a padded character after a change of locale
// tells whether the fill was fixed when the standard would have fixed it.
// The put area must be an allocation of exactly its size, so that ASan
// sees a byte written past it. Any difference aborts.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cls.h"
#include "fuzz_support.h"
#include "output_buffer.h"

namespace {

using fuzz::bytes_in;

// A sink that takes each write as its plan says, the entries in turn and
// again: fail, move nothing, take up to a count, or take all.
struct sink_state {
  const std::vector<unsigned>* plan = nullptr;
  std::string text;
  std::string log;
  std::size_t writes = 0;

  io_result write(const char* p, std::size_t n) {
    const unsigned b = plan->empty() ? 255 : (*plan)[writes % plan->size()];
    ++writes;
    log += std::to_string(n);
    if (b < 16) {
      log += "! ";
      return {-1, ENOSPC};
    }
    if (b < 24) {
      log += "0 ";
      return {0, 0};
    }
    const std::size_t k = b < 128 ? std::min<std::size_t>(b - 23, n) : n;
    text.append(p, k);
    log += "/" + std::to_string(k) + " ";
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

// The output buffer's promise on a user's buffer: nothing is written until
// the put area fills or a sync, and a failed write (or one that moves
// nothing) is kept, after which every drain fails.
class model_buffer final : public std::streambuf {
 public:
  model_buffer(sink_state* sink, std::size_t size) : sink_(sink), buf_(size) {
    setp(buf_.data(), buf_.data() + buf_.size());
  }
  int error = 0;
  bool failed = false;

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
      return traits_type::not_eof(ch);
    }
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    const char* const end = pptr();
    setp(buf_.data(), buf_.data() + buf_.size());
    if (failed) return false;
    while (p != end) {
      const io_result r = sink_->write(p, static_cast<std::size_t>(end - p));
      if (r.count <= 0) {
        error = r.count < 0 ? r.error : -1;
        failed = true;
        return false;
      }
      p += r.count;
    }
    return true;
  }

  sink_state* sink_;
  std::vector<char> buf_;
};

// The put area of any buffer, as a derived buffer may see it.
struct put_area : std::streambuf {
  static std::string held(std::streambuf& b) {
    return {(b.*&put_area::pbase)(), (b.*&put_area::pptr)()};
  }
  static bool exactly(std::streambuf& b, std::size_t size) {
    const char* const p = (b.*&put_area::pbase)();
    const char* const e = (b.*&put_area::epptr)();
    return static_cast<std::size_t>(e - p) == size &&
           fuzz::allocation_of(p, size);
  }
};

std::int32_t number_from(bytes_in& in) {
  static const std::int32_t numbers[] = {
      0,         7,         -7,          9,           10,         99,
      100,       9999,      10000,       -10000,      99999999,   100000000,
      -99999999, 999999999, 1000000000,  -1000000000, 2147483647, INT32_MIN,
      -1,        1234567,   -1234567890, 43698,       43699,      65535};
  const unsigned k = in.next();
  if (k < 240) return numbers[k % (sizeof numbers / sizeof numbers[0])];
  std::uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u = u << 8 | in.next();
  return static_cast<std::int32_t>(u);
}

enum class side { record, model, string };

struct twin {
  side s;
  sink_state sink;
  std::unique_ptr<std::streambuf> buffer;
  std::unique_ptr<std::ostream> out;
  std::ostringstream tied;
  cls r{'q', 42};
  signed char c = 'q';
  std::int32_t i = 42;

  twin(side which, const std::vector<unsigned>* plan, std::size_t size)
      : s(which) {
    sink.plan = plan;
    switch (s) {
      case side::record:
        buffer = std::make_unique<output_buffer>(
            [this](const char* p, std::size_t n) { return sink.write(p, n); },
            size);
        fuzz::check("writer_fuzz", put_area::exactly(*buffer, size),
                    "the put area is not an allocation of its own size", "",
                    std::to_string(size));
        out = std::make_unique<std::ostream>(buffer.get());
        break;
      case side::model:
        buffer = std::make_unique<model_buffer>(&sink, size);
        out = std::make_unique<std::ostream>(buffer.get());
        break;
      case side::string:
        out = std::make_unique<std::ostringstream>();
        break;
    }
    tied << "prompt";
  }
  twin(const twin&) = delete;
  twin& operator=(const twin&) = delete;
  ~twin() {
    // The buffer drains into the sink as it goes: nothing to check then.
    out.reset();
    buffer.reset();
  }

  void write() {
    if (s == side::record) {
      *out << r;
    } else {
      *out << c << "  " << i;
    }
  }
  void set_fields(signed char nc, std::int32_t ni) {
    r = cls(nc, ni);
    c = nc;
    i = ni;
  }
  int error() const {
    if (s == side::record) return static_cast<output_buffer&>(*buffer).error();
    if (s == side::model) return static_cast<model_buffer&>(*buffer).error;
    return 0;
  }
  bool failed() const {
    return s == side::model && static_cast<model_buffer&>(*buffer).failed;
  }
  // The bytes that reached the sink, and those still held.
  std::string probe() const {
    return std::to_string(out->rdstate()) + " error " +
           std::to_string(error()) + " | " + sink.log + "| " + sink.text +
           " | " + put_area::held(*buffer);
  }
  std::string all_text() const {
    return static_cast<std::ostringstream&>(*out).str();
  }
};

void step(twin& t, unsigned op, unsigned arg, bytes_in& in) {
  std::ostream& out = *t.out;
  using f = std::ios_base;
  switch (op) {
    case 5:
      out << '\n';
      break;
    case 6:
      out.flush();
      break;
    case 7:
      t.set_fields(static_cast<signed char>(arg), number_from(in));
      break;
    case 8:
      out.width(arg % 12);
      break;
    case 9: {
      static const char fills[] = {'*', ' ', '\xff', '0'};
      out.fill(fills[arg % 4]);
      break;
    }
    case 10:
      if (arg & 1) out.setf(f::showpos);
      if (arg & 2) out.setf(f::hex, f::basefield);
      if (arg & 4) out.setf(f::oct, f::basefield);
      if (arg & 8) out.setf(f::left, f::adjustfield);
      if (arg & 16) out.setf(f::internal, f::adjustfield);
      if (arg & 32) out.setf(f::uppercase | f::showbase);
      if (arg & 64) {
        out.unsetf(f::showpos | f::basefield | f::adjustfield | f::uppercase |
                   f::showbase | f::unitbuf);
      }
      if (arg & 128) {
        // libstdc++ syncs in the sentry's destructor, where a throw ends
        // the program: no exceptions with unitbuf.
        out.exceptions(f::goodbit);
        out.setf(f::unitbuf);
      }
      break;
    case 11: {
      // failbit alone is the state that looks most like a good one.
      static const f::iostate states[] = {f::goodbit, f::failbit, f::badbit,
                                          f::eofbit, f::eofbit | f::failbit};
      out.clear(states[arg % 5]);
      break;
    }
    case 12:
      if ((out.flags() & f::unitbuf) == 0) {
        out.exceptions(
            static_cast<f::iostate>(((arg & 1) ? f::failbit : f::goodbit) |
                                    ((arg & 2) ? f::badbit : f::goodbit) |
                                    ((arg & 4) ? f::eofbit : f::goodbit)));
      }
      break;
    case 13:
      if (arg & 1) {
        static_cast<std::ios_base&>(out).imbue(fuzz::locale_of(arg >> 1));
      } else {
        out.imbue(fuzz::locale_of(arg >> 1));
      }
      break;
    case 14:
      // arg < 128 sets the cache, which the caller does once for all.
      if (arg >= 128) out.tie((arg & 1) ? &t.tied : nullptr);
      break;
    case 15: {
      static const char filler[] =
          "the quick brown fox jumps over the lazy dog, "
          "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
      out.write(filler, static_cast<std::streamsize>(arg % 80));
      break;
    }
    default:
      t.write();
      break;
  }
}

// What a step threw, "" if nothing; each twin reads the step's bytes from
// a copy of its own.
std::string caught(twin& t, unsigned op, unsigned arg, bytes_in in) {
  return attempt([&] { step(t, op, arg, in); });
}

void compare(twin& a, twin& b, twin& s, const std::string& what,
             const std::string& ta, const std::string& tb,
             const std::string& ts) {
  const char* const name = "writer_fuzz";
  fuzz::check(name, ta == tb, what + ": thrown", ta, tb);
  const std::string pa = a.probe();
  const std::string pb = b.probe();
  fuzz::check(name, pa == pb, what, pa, pb);
  // Against the string: until a write fails, everything written so far.
  const std::string sent = a.sink.text;
  const std::string text = s.all_text();
  if (b.failed()) {
    fuzz::check(name, text.compare(0, sent.size(), sent) == 0,
                what + ": sent after a failed write", sent, text);
    return;
  }
  fuzz::check(name, ta == ts, what + ": thrown (string)", ta, ts);
  fuzz::check(name, a.out->rdstate() == s.out->rdstate(),
              what + ": state (string)", std::to_string(a.out->rdstate()),
              std::to_string(s.out->rdstate()));
  const std::string all = sent + put_area::held(*a.buffer);
  fuzz::check(name, all == text, what + ": text (string)", all, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  bytes_in in{data, size};
  const bool warm = in.pick(2) == 0;
  const std::size_t buffer_size = in.buffer_size();
  std::vector<unsigned> plan;
  const unsigned writes = in.pick(16);
  for (unsigned n = 0; n < writes; ++n) plan.push_back(in.next());
  const auto c = static_cast<signed char>(in.next());
  const std::int32_t i = number_from(in);

  fuzz::set_cache(warm);
  twin a(side::record, &plan, buffer_size);
  twin b(side::model, &plan, buffer_size);
  twin s(side::string, &plan, buffer_size);
  a.set_fields(c, i);
  b.set_fields(c, i);
  s.set_fields(c, i);
  compare(a, b, s, "set-up", "", "", "");
  for (int n = 0; n < 96 && in.left != 0; ++n) {
    const unsigned op = in.pick(16);
    const unsigned arg = in.next();
    if (op == 14 && arg < 128) fuzz::set_cache((arg & 1) != 0);
    // Each side reads the same bytes for the step's own choices.
    const bytes_in rest = in;
    const std::string ta = caught(a, op, arg, rest);
    const std::string tb = caught(b, op, arg, rest);
    const std::string ts = caught(s, op, arg, rest);
    if (op == 7) number_from(in);
    compare(a, b, s,
            "step " + std::to_string(n) + " (op " + std::to_string(op) + ", " +
                std::to_string(arg) + ")",
            ta, tb, ts);
  }
  // The fill: fixed by the first insertion that asks for it, from the
  // locale of that moment, so a locale that widens ' ' shows whether it was.
  for (twin* t : {&a, &b, &s}) {
    t->out->clear();
    t->out->exceptions(std::ios_base::goodbit);
    t->out->unsetf(std::ios_base::unitbuf);
    t->out->imbue(widening());
    t->out->width(4);
    *t->out << 'y';
  }
  compare(a, b, s, "a padded character after imbue", "", "", "");
  a.out->flush();
  b.out->flush();
  s.out->flush();
  compare(a, b, s, "the end", "", "", "");
  return 0;
}
