#include "cls.h"

#include <climits>
#include <cstdint>
#include <istream>
#include <locale>
#include <ostream>

cls::cls(signed char C, std::int32_t I) : c(C), cc(nullptr), i(I) {}

cls::cls(const char* C, std::int32_t I)
    : c(C != nullptr ? static_cast<signed char>(*C) : '\0'),
      cc(nullptr),
      i(I) {}

cls& cls::operator()() { return *this; }

namespace {

using traits = std::char_traits<char>;

// The fast paths below only cover the stream set-up that gives plain decimal
// text; anything else goes through the standard facets so that it keeps the
// standard's results.
bool classic(const std::ios_base& s) {
  return s.getloc() == std::locale::classic();
}

bool plain_input(const std::istream& in) {
  const auto wanted = std::ios_base::dec | std::ios_base::skipws;
  const auto mask = std::ios_base::basefield | std::ios_base::skipws;
  return in.exceptions() == std::ios_base::goodbit &&
         (in.flags() & mask) == wanted && classic(in);
}

bool plain_output(const std::ostream& out) {
  const auto base = out.flags() & std::ios_base::basefield;
  return out.exceptions() == std::ios_base::goodbit && out.width() == 0 &&
         base != std::ios_base::oct && base != std::ios_base::hex &&
         (out.flags() & std::ios_base::showpos) == 0 && classic(out);
}

// Decimal digits of v, written backwards ending at end; returns the start.
char* decimal(std::int32_t v, char* end) {
  auto mag = static_cast<std::uint32_t>(v);
  if (v < 0) mag = 0u - mag;
  do {
    *--end = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (v < 0) *--end = '-';
  return end;
}

// Formatted extraction of a long in base 10 with the classic locale, narrowed
// to 32 bits as the standard narrows it: an optional sign, then digits, stops
// at the first other byte; no digits stores 0, too large stores the bound.
std::ios_base::iostate read_decimal(std::streambuf& sb, std::int32_t& v) {
  std::ios_base::iostate err = std::ios_base::goodbit;
  int ch = sb.sgetc();
  bool negative = false;
  if (ch == '-' || ch == '+') {
    negative = ch == '-';
    ch = sb.snextc();
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t mag = 0;
  bool digits = false;
  bool overflow = false;
  while (ch >= '0' && ch <= '9') {
    digits = true;
    if (!overflow) {
      mag = mag * 10 + static_cast<unsigned>(ch - '0');
      overflow = mag > limit;
    }
    ch = sb.snextc();
  }
  if (traits::eq_int_type(ch, traits::eof())) err |= std::ios_base::eofbit;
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

}  // namespace

std::ostream& operator<<(std::ostream& out, cls& obj) {
  if (!plain_output(out)) return out << obj.c << "  " << obj.i;
  const std::ostream::sentry ok(out);
  if (!ok) return out;
  // The character, the two spaces and the number go out in one call.
  char text[16];
  char* const end = text + sizeof text;
  char* p = decimal(obj.i, end);
  *--p = ' ';
  *--p = ' ';
  *--p = static_cast<char>(obj.c);
  try {
    const auto n = static_cast<std::streamsize>(end - p);
    if (out.rdbuf()->sputn(p, n) != n) out.setstate(std::ios_base::badbit);
  } catch (...) {
    out.setstate(std::ios_base::badbit);
  }
  return out;
}

std::istream& operator>>(std::istream& in, cls& obj) {
  if (!plain_input(in)) return in >> obj.c >> obj.i;
  try {
    // The sentries flush the tie and skip white space as the standard does.
    const std::istream::sentry first(in);
    if (!first) return in;
    std::streambuf& sb = *in.rdbuf();
    const int ch = sb.sbumpc();
    if (traits::eq_int_type(ch, traits::eof())) {
      in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
      return in;
    }
    obj.c = static_cast<signed char>(traits::to_char_type(ch));
    const std::istream::sentry second(in);
    if (!second) return in;
    in.setstate(read_decimal(sb, obj.i));
  } catch (...) {
    in.setstate(std::ios_base::badbit);
  }
  return in;
}
