#include "record_text.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <locale>
#include <ostream>

#include "stream_access.h"
#include "white_space.h"

namespace {

using sa = stream_access;

// Whether a stream's locale is the classic one, kept in the stream's own
// word array so that the locale is not copied and compared for every
// record. The answer is dropped on imbue, and on erase: copyfmt raises
// erase before it replaces the words, the callbacks and the locale, and
// libc++ keeps this word as it was when the source has fewer words.
enum : long { registered = 1, known = 2, is_classic = 4 };

// Taken before main, so that reading it costs no guard.
const int locale_slot = std::ios_base::xalloc();

void forget_locale(std::ios_base::event ev, std::ios_base& s, int slot) {
  if (ev == std::ios_base::imbue_event) {
    s.iword(slot) &= ~(known | is_classic);
  } else if (ev == std::ios_base::erase_event) {
    s.iword(slot) = 0;  // the callback itself may be gone after this
  }
}

bool check_classic(std::ios_base& s) {
  long& w = s.iword(locale_slot);
  if ((w & registered) == 0) {
    s.register_callback(forget_locale, locale_slot);
    w |= registered;
  }
  w |= known;
  if (s.getloc() == std::locale::classic()) w |= is_classic;
  return (w & is_classic) != 0;
}

inline bool classic(std::ios_base& s) {
  const long w = s.iword(locale_slot);
  return (w & (known | is_classic)) == (known | is_classic) ||
         ((w & known) == 0 && check_classic(s));
}

// The checks take the streams' common base, found once per call: the
// virtual base is not looked up again after each byte stored.

// A stream whose input is plain decimal text: nothing set but the
// defaults that extraction looks at, and no tie to flush first.
bool plain_input(std::ios& in) {
  constexpr auto mask = std::ios_base::basefield | std::ios_base::skipws;
  constexpr auto wanted = std::ios_base::dec | std::ios_base::skipws;
  return in.rdstate() == std::ios_base::goodbit &&
         (in.flags() & mask) == wanted && in.tie() == nullptr && classic(in);
}

// A stream that takes bytes as they are: good, no width to pad to, no tie
// to flush first and no flush after. Its exceptions do not matter, since
// the fast paths cannot fail.
bool plain_bytes(std::ios& out) {
  return out.rdstate() == std::ios_base::goodbit && out.width() == 0 &&
         out.tie() == nullptr && (out.flags() & std::ios_base::unitbuf) == 0;
}

// ... that also writes numbers in plain decimal: neither oct nor hex (any
// other basefield is decimal), no showpos, the classic locale.
bool plain_decimal(std::ios& out) {
  constexpr auto other =
      std::ios_base::showpos | std::ios_base::oct | std::ios_base::hex;
  return plain_bytes(out) && (out.flags() & other) == 0 && classic(out);
}

inline bool space_at(const char* p) {
  return is_space(static_cast<unsigned char>(*p));
}

inline unsigned digit_at(const char* p) {
  return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
}

// Adds the digits at p, up to Left of them, to m; returns how many there
// were. Written out in full, with no count to keep.
template <int Left>
inline int leading_digits(const char* p, std::uint32_t& m) {
  const unsigned d = digit_at(p);
  if (d > 9) return 0;
  m = m * 10 + d;
  if constexpr (Left == 1) {
    return 1;
  } else {
    return 1 + leading_digits<Left - 1>(p + 1, m);
  }
}

// The whole record in [p, e), ended by a byte that cannot continue the
// number, read as the standard reads a good one: the fields, and where
// the record ends. Anything else (the bytes run out, no digits, a number
// out of range) gives null and is left to the standard extraction.
char* scan(char* p, char* e, signed char& c, std::int32_t& i) {
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const char ch = *p++;
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  // Ten digits and the byte after them must lie in the area: then the
  // digits need no bound but their count. Nine fit in 32 bits; a tenth is
  // checked against the bound.
  if (e - p < 11) return nullptr;
  std::uint32_t m = 0;
  const int n = leading_digits<9>(p, m);
  if (n == 0) return nullptr;
  p += n;
  unsigned d;
  std::uint64_t mag = m;
  if (n == 9 && (d = digit_at(p)) <= 9) {
    mag = mag * 10 + d;
    if (digit_at(++p) <= 9) return nullptr;
    if (mag > (negative ? 2147483648u : 2147483647u)) return nullptr;
  }
  const auto u = static_cast<std::uint32_t>(mag);
  c = static_cast<signed char>(ch);
  i = static_cast<std::int32_t>(negative ? 0u - u : u);
  return p;
}

// The record's text, written backwards so that no digit count is needed,
// to end at end; returns its start.
char* text_form(signed char c, std::int32_t i, char* end) {
  static const char pairs[] =
      "0001020304050607080910111213141516171819"
      "2021222324252627282930313233343536373839"
      "4041424344454647484950515253545556575859"
      "6061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = end;
  auto m = static_cast<std::uint32_t>(i);
  if (i < 0) m = 0u - m;
  // Four digits a step, then the last one to four.
  while (m >= 10000) {
    const std::uint32_t q = m / 10000;
    const std::uint32_t r = m - q * 10000;
    const std::uint32_t hi = r * 5243 >> 19;  // r / 100, for r < 43699
    p -= 4;
    std::memcpy(p, pairs + hi * 2, 2);
    std::memcpy(p + 2, pairs + (r - hi * 100) * 2, 2);
    m = q;
  }
  if (m >= 100) {
    const std::uint32_t hi = m * 5243 >> 19;
    p -= 2;
    std::memcpy(p, pairs + (m - hi * 100) * 2, 2);
    m = hi;
  }
  if (m >= 10) {
    p -= 2;
    std::memcpy(p, pairs + m * 2, 2);
  } else {
    *--p = static_cast<char>('0' + m);
  }
  if (i < 0) *--p = '-';
  p -= 3;
  p[0] = static_cast<char>(c);
  std::memcpy(p + 1, "  ", 2);
  return p;
}

}  // namespace

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i) {
  std::ios& s = in;
  if (plain_input(s)) {
    std::streambuf& sb = *s.rdbuf();
    if (char* const end = scan(sa::next_in(sb), sa::end_in(sb), c, i)) {
      sa::set_next_in(sb, end);
      return in;
    }
  }
  return in >> c >> i;
}

std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i) {
  std::ios& s = out;
  if (plain_decimal(s)) {
    std::streambuf& sb = *s.rdbuf();
    char* const to = sa::next_out(sb);
    if (sa::end_out(sb) - to >= 16) {
      // Written into the second half of t, then copied as a whole window.
      char t[32];
      const char* const text = text_form(c, i, t + 16);
      std::memcpy(to, text, 16);
      sa::produce(sb, static_cast<int>(t + 16 - text));
      return out;
    }
  }
  return out << c << "  " << i;
}

std::ostream& write_line_end(std::ostream& out) {
  std::ios& s = out;
  if (plain_bytes(s)) {
    std::streambuf& sb = *s.rdbuf();
    char* const to = sa::next_out(sb);
    if (to != sa::end_out(sb)) {
      *to = '\n';
      sa::produce(sb, 1);
      return out;
    }
  }
  return out << '\n';
}
