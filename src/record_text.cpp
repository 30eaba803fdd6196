#include "record_text.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

#include "compiler.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"
#include "white_space.h"

namespace {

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
const char* scan(const char* p, const char* e, signed char& c,
                 std::int32_t& i) {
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

// Decimal digits of m.
inline int digit_count(std::uint32_t m) {
  static constexpr std::uint32_t powers[] = {
      0,      10,      100,      1000,      10000,
      100000, 1000000, 10000000, 100000000, 1000000000};
  // About log10(2) digits a bit, then one fewer below the power.
  const int t = (rececho_top_bit(m | 1) + 1) * 1233 >> 12;
  return t - (m < powers[t] ? 1 : 0) + 1;
}

// Bytes of the record's text.
inline int text_size(std::int32_t i) {
  auto m = static_cast<std::uint32_t>(i);
  if (i < 0) m = 0u - m;
  return 3 + (i < 0 ? 1 : 0) + digit_count(m);
}

// The record's text, exactly its size bytes at to.
void text_form(signed char c, std::int32_t i, char* to, int size) {
  static const char pairs[] =
      "0001020304050607080910111213141516171819"
      "2021222324252627282930313233343536373839"
      "4041424344454647484950515253545556575859"
      "6061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  to[0] = static_cast<char>(c);
  std::memcpy(to + 1, "  ", 2);
  if (i < 0) to[3] = '-';
  char* p = to + size;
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
    std::memcpy(p - 2, pairs + m * 2, 2);
  } else {
    p[-1] = static_cast<char>('0' + m);
  }
}

}  // namespace

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i) {
  std::ios& s = in;
  if (input_buffer* const b = own_buffer<input_buffer>(s.rdbuf())) {
    if (plain_input(s)) {
      if (const char* const end = scan(b->next(), b->end(), c, i)) {
        b->move_to(end);
        return in;
      }
    }
  }
  return in >> c >> i;
}

std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i) {
  std::ios& s = out;
  if (output_buffer* const b = own_buffer<output_buffer>(s.rdbuf())) {
    if (plain_decimal(s)) {
      const int size = text_size(i);
      if (b->room() >= static_cast<std::size_t>(size)) {
        // The integer's insertion asks for the fill, whether it pads or not.
        s.fill();
        text_form(c, i, b->next(), size);
        b->produce(size);
        return out;
      }
    }
  }
  return out << c << "  " << i;
}
