#include "cls.h"

#include <cstdint>
#include <istream>
#include <locale>
#include <ostream>

#include "decimal.h"
#include "stream_access.h"
#include "white_space.h"

cls::cls(signed char C, std::int32_t I) : c(C), cc(nullptr), i(I) {}

cls::cls(const char* C, std::int32_t I)
    : c(static_cast<signed char>(C != nullptr ? *C : '\0')),
      cc(nullptr),
      i(I) {}

cls& cls::operator()() { return *this; }

// The operators work straight on the stream buffer when the stream is set
// up for plain decimal text in the classic locale, and otherwise leave the
// work to the standard extraction and insertion, so that every stream
// set-up keeps the standard's results. The fast paths give the same fields,
// state bits and stream position as the standard ones; the tests compare
// the two on generated input.

namespace {

using traits = std::char_traits<char>;
using sa = stream_access;
constexpr int eof = traits::eof();

// Whether a stream's locale is the classic one, kept in the stream's own
// word array and forgotten whenever the stream is imbued, so that the
// locale is not copied and compared for every record.
enum : long { registered = 1, known = 2, is_classic = 4 };

int locale_slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

void forget_locale(std::ios_base::event ev, std::ios_base& s, int slot) {
  if (ev == std::ios_base::imbue_event) s.iword(slot) &= ~(known | is_classic);
}

inline bool classic(std::ios_base& s) {
  const int slot = locale_slot();
  long& w = s.iword(slot);
  if ((w & known) == 0) {
    if ((w & registered) == 0) {
      s.register_callback(forget_locale, slot);
      w |= registered;
    }
    w |= known;
    if (s.getloc() == std::locale::classic()) w |= is_classic;
  }
  return (w & is_classic) != 0;
}

bool plain_input(std::istream& in) {
  const auto wanted = std::ios_base::dec | std::ios_base::skipws;
  const auto mask = std::ios_base::basefield | std::ios_base::skipws;
  return in.good() && in.exceptions() == std::ios_base::goodbit &&
         (in.flags() & mask) == wanted && classic(in);
}

bool plain_output(std::ostream& out) {
  const auto flags = out.flags();
  const auto base = flags & std::ios_base::basefield;
  return out.good() && out.exceptions() == std::ios_base::goodbit &&
         out.tie() == nullptr && out.width() == 0 &&
         base != std::ios_base::oct && base != std::ios_base::hex &&
         (flags & (std::ios_base::showpos | std::ios_base::unitbuf)) == 0 &&
         classic(out);
}

// A read position in a stream buffer, kept in two pointers and handed back
// to the buffer when it goes. A buffer without a get area (unbuffered) is
// read through its public calls.
class cursor {
 public:
  explicit cursor(std::streambuf& b)
      : sb_(b), p_(sa::next_in(b)), e_(sa::end_in(b)) {}
  ~cursor() { commit(); }
  cursor(const cursor&) = delete;
  cursor& operator=(const cursor&) = delete;

  int peek() {
    return p_ != e_ ? traits::to_int_type(*p_) : refill(&std::streambuf::sgetc);
  }
  // Bytes left in the get area, the first of them, and a move past n.
  std::ptrdiff_t room() const { return e_ - p_; }
  const char* here() const { return p_; }
  void skip(int n) { p_ += n; }
  // Moves past the byte that peek returned.
  void next() {
    if (p_ != e_) {
      ++p_;
    } else {
      refill(&std::streambuf::sbumpc);
    }
  }
  // Moves past the bytes that keep takes, offering it each byte in turn up
  // to the first it refuses; returns that byte, or eof.
  template <typename Keep>
  int take_while(Keep keep) {
    for (;;) {
      char* p = p_;
      char* const e = e_;
      while (p != e && keep(traits::to_int_type(*p))) ++p;
      p_ = p;
      if (p != e) return traits::to_int_type(*p);
      const int ch = refill(&std::streambuf::sgetc);
      if (ch == eof || !keep(ch)) return ch;
      next();
    }
  }
  void commit() {
    if (p_ != nullptr) sa::consume(sb_, p_);
  }

 private:
  int refill(int (std::streambuf::*call)()) {
    commit();
    p_ = e_ = nullptr;  // stale if the call throws
    const int ch = (sb_.*call)();
    p_ = sa::next_in(sb_);
    e_ = sa::end_in(sb_);
    return ch;
  }

  std::streambuf& sb_;
  char* p_;
  char* e_;
};

// What the standard's input sentry does for a good stream: flush the tie,
// skip white space, and fail at the end of input.
inline bool begin(std::istream& in, cursor& at) {
  if (std::ostream* tie = in.tie()) {
    at.commit();
    tie->flush();
  }
  if (at.take_while(is_space) == eof) {
    in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return false;
  }
  return true;
}

// Formatted extraction of a long in base 10 in the classic locale, narrowed
// to 32 bits as the standard narrows it: an optional sign, then digits, up
// to the first other byte; no digits stores 0, too large stores the bound.
std::ios_base::iostate read_decimal(cursor& at, std::int32_t& v) {
  const int sign = at.peek();
  bool negative = false;
  if (sign == '-' || sign == '+') {
    negative = sign == '-';
    at.next();
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t mag = 0;
  bool digits = false;
  bool overflow = false;
  // Eight bytes at a time while the get area holds them, then byte by byte
  // across refills.
  static const std::uint64_t scale[] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  int run = 8;
  while (run == 8 && at.room() >= 8) {
    std::uint32_t value;
    run = leading_digits(at.here(), value);
    digits = digits || run != 0;
    mag = mag * scale[run] + value;
    overflow = overflow || mag > limit;  // past it, mag no longer matters
    at.skip(run);
  }
  int ch;
  if (run < 8) {
    ch = at.peek();
  } else {
    ch = at.take_while([&](int b) {
      const auto d = static_cast<unsigned>(b - '0');
      if (d > 9) return false;
      digits = true;
      mag = mag * 10 + d;
      overflow = overflow || mag > limit;
      return true;
    });
  }
  std::ios_base::iostate err =
      ch == eof ? std::ios_base::eofbit : std::ios_base::goodbit;
  if (!digits) {
    v = 0;
    err |= std::ios_base::failbit;
  } else if (overflow) {
    v = negative ? INT32_MIN : INT32_MAX;
    err |= std::ios_base::failbit;
  } else {
    const auto n = static_cast<std::int64_t>(mag);
    v = static_cast<std::int32_t>(negative ? -n : n);
  }
  return err;
}

// Writes the decimal text of v at to; returns its end.
char* decimal(std::int32_t v, char* to) {
  auto mag = static_cast<std::uint32_t>(v);
  if (v < 0) {
    mag = 0u - mag;
    *to++ = '-';
  }
  return write_digits(mag, to);
}

// The record's text at to, which has room for 14 bytes; returns its end.
char* text_form(signed char c, std::int32_t i, char* to) {
  to[0] = static_cast<char>(c);
  to[1] = ' ';
  to[2] = ' ';
  return decimal(i, to + 3);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, cls& obj) {
  if (!plain_output(out)) return out << obj.c << "  " << obj.i;
  constexpr std::ptrdiff_t longest = 14;  // c, two spaces, -2147483648
  std::streambuf& sb = *out.rdbuf();
  try {
    char* const to = sa::next_out(sb);
    if (sa::end_out(sb) - to >= longest) {
      sa::produce(sb, text_form(obj.c, obj.i, to));
    } else {
      char text[longest];
      const auto n = text_form(obj.c, obj.i, text) - text;
      if (sb.sputn(text, n) != n) out.setstate(std::ios_base::badbit);
    }
  } catch (...) {
    out.setstate(std::ios_base::badbit);
  }
  return out;
}

std::istream& operator>>(std::istream& in, cls& obj) {
  if (!plain_input(in)) return in >> obj.c >> obj.i;
  try {
    cursor at(*in.rdbuf());
    if (!begin(in, at)) return in;
    obj.c = static_cast<signed char>(traits::to_char_type(at.peek()));
    at.next();
    if (!begin(in, at)) return in;
    const auto err = read_decimal(at, obj.i);
    if (err != std::ios_base::goodbit) in.setstate(err);
  } catch (...) {
    in.setstate(std::ios_base::badbit);
  }
  return in;
}
