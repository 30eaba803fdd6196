#ifndef RECECHO_RECORD_FORMAT_H
#define RECECHO_RECORD_FORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bits.h"
#include "decimal.h"
#include "word.h"

// The record's text written in place: the character, two spaces, the number
// in decimal, exactly text_size bytes and no store outside them, into room
// for the longest text. Two ways of writing it, one in 64-bit words and one
// in 32-bit ones: format_record takes the machine's at compile time, and the
// tests run both on any machine.
namespace record_format_detail {

// 10^k, for k from 0 to 19.
constexpr std::uint64_t power_of_ten(int k) {
  std::uint64_t p = 1;
  for (; k > 0; --k) p *= 10;
  return p;
}

// For each bit length b + 1, 2^32 times the fewest digits its numbers have,
// less the power of ten at which they gain one more, if one lies among
// them: adding such a number m to its entry carries into the count there.
// The table method is Kendall Willets', published by Daniel Lemire
// ("Computing the number of digits of an integer even faster", 2021).
// 102030 has 17 bits, whose numbers have 5 digits and meet 100000: its
// entry is 5 * 2^32 + 2^32 - 100000, and 102030 added gives
// 6 * 2^32 + 2030, six digits.
constexpr std::array<std::uint64_t, 32> digit_steps() {
  std::array<std::uint64_t, 32> steps{};
  for (std::size_t b = 0; b < 32; ++b) {
    const std::uint64_t low = std::uint64_t{1} << b;
    int digits = 1;
    while (power_of_ten(digits) <= low) ++digits;
    steps[b] = std::uint64_t{static_cast<unsigned>(digits)} << 32;
    if (power_of_ten(digits) < 2 * low) {
      steps[b] += (std::uint64_t{1} << 32) - power_of_ten(digits);
    }
  }
  return steps;
}
constexpr std::array<std::uint64_t, 32> steps = digit_steps();

constexpr int digits_of(std::uint64_t m) {
  int n = 1;
  while (m >= 10) m /= 10, ++n;
  return n;
}

// Whether the table counts every m of bit length b + 1. The count by the
// table only rises with m, and the true count steps once at most in such a
// range: right at both ends and on both sides of each power of ten in it,
// the table is right throughout.
constexpr bool steps_count(std::size_t b) {
  const std::uint64_t low = b == 0 ? 0 : std::uint64_t{1} << b;
  const std::uint64_t high = (std::uint64_t{2} << b) - 1;
  const auto right = [b](std::uint64_t m) {
    return static_cast<int>((m + steps[b]) >> 32) == digits_of(m);
  };
  if (!right(low) || !right(high)) return false;
  for (int k = 1; k < 10; ++k) {
    const std::uint64_t p = power_of_ten(k);
    if (p > low && p <= high && (!right(p - 1) || !right(p))) return false;
  }
  return true;
}
constexpr bool steps_count_all() {
  for (std::size_t b = 0; b < 32; ++b) {
    if (!steps_count(b)) return false;
  }
  return true;
}
static_assert(steps_count_all(), "the digit count's table is wrong");
static_assert((102030 + steps[16]) >> 32 == 6,
              "the digit count disagrees with its example");

// Decimal digits of m.
inline int digit_count(std::uint32_t m) {
  const auto b = static_cast<std::size_t>(bits::top_bit(m | 1));
  return static_cast<int>((m + steps[b]) >> 32);
}

constexpr char digit_pairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline const char* pair(std::uint32_t v) {
  return digit_pairs + std::size_t{v} * 2;
}

inline std::uint32_t magnitude(std::int32_t i) {
  auto m = static_cast<std::uint32_t>(i);
  if (i < 0) m = 0u - m;
  return m;
}

// The character and the two spaces.
inline void prefix(signed char c, char* to) {
  to[0] = static_cast<char>(c);
  to[1] = ' ';
  to[2] = ' ';
}

// x / 100 for x < 10000, in 32 bits.
constexpr decimal::reciprocal hundredth = decimal::reciprocal_of(100, 10000);
static_assert(9999 * hundredth.multiplier < (std::uint64_t{1} << 32),
              "x / 100 overflows 32 bits");
inline std::uint32_t hundreds(std::uint32_t x) {
  return x * static_cast<std::uint32_t>(hundredth.multiplier) >>
         hundredth.shift;
}

// The last one to four digits of a number, m < 10000 of them, ending at q.
inline void last_digits(std::uint32_t m, char* q) {
  if (m >= 100) {
    const std::uint32_t hi = hundreds(m);
    q -= 2;
    std::memcpy(q, pair(m - hi * 100), 2);
    m = hi;
  }
  if (m >= 10) {
    std::memcpy(q - 2, pair(m), 2);
  } else {
    q[-1] = static_cast<char>('0' + m);
  }
}

// m / 10^8 and m / 10^4 for any 32-bit m, by multiplies that fit 64 bits:
// a compiler makes a division by a constant a multiply only in code it
// takes for hot, and these run in code it takes for cold too.
constexpr decimal::reciprocal by_10_8 =
    decimal::reciprocal_of(100000000, std::uint64_t{1} << 32);
constexpr decimal::reciprocal by_10_4 =
    decimal::reciprocal_of(10000, std::uint64_t{1} << 32);
static_assert(by_10_8.multiplier <= ~std::uint64_t{0} / 0xffffffff &&
                  by_10_4.multiplier <= ~std::uint64_t{0} / 0xffffffff,
              "a quotient's product overflows 64 bits");
inline std::uint32_t quotient(std::uint32_t m, decimal::reciprocal r) {
  return static_cast<std::uint32_t>(m * r.multiplier >> r.shift);
}

}  // namespace record_format_detail

// Bytes of the record's text, from the number's sign and magnitude.
inline int text_size(bool negative, std::uint32_t m) {
  return 3 + (negative ? 1 : 0) + record_format_detail::digit_count(m);
}
inline int text_size(std::int32_t i) {
  return text_size(i < 0, record_format_detail::magnitude(i));
}

// The most bytes a record's text takes: the character, two spaces, a sign
// and ten digits.
constexpr int max_text_size = 14;

namespace record_format_detail {

// The text of a number m < 10000, written from its start after the prefix
// and the sign, where the branches on its size that write it give its end,
// with no count taken first; gives the text's end.
inline char* short_text(signed char c, bool negative, std::uint32_t m,
                        char* to) {
  prefix(c, to);
  // Where a positive number's first digit goes: that digit is written over
  // it, with no branch on the sign.
  to[3] = '-';
  char* const q = to + 3 + (negative ? 1 : 0);
  if (m < 100) {
    if (m < 10) {
      q[0] = static_cast<char>('0' + m);
      return q + 1;
    }
    std::memcpy(q, pair(m), 2);
    return q + 2;
  }
  const std::uint32_t hi = hundreds(m);
  const std::uint32_t lo = m - hi * 100;
  if (hi < 10) {
    q[0] = static_cast<char>('0' + hi);
    std::memcpy(q + 1, pair(lo), 2);
    return q + 3;
  }
  std::memcpy(q, pair(hi), 2);
  std::memcpy(q + 2, pair(lo), 2);
  return q + 4;
}

}  // namespace record_format_detail

// The record's text in 64-bit words, from the number's sign and
// magnitude: exactly its bytes at to, which must have max_text_size bytes;
// gives their end.
inline char* text_end_64(signed char c, bool negative, std::uint32_t m,
                         char* to) {
  using namespace record_format_detail;
  if (m < 10000) return short_text(c, negative, m, to);
  // Five digits or more, so that the text has eight bytes at least: the
  // last eight digits in one store, leading zeros and all, and the first
  // two before them; then the prefix over the leading zeros.
  char* const p = to + text_size(negative, m);
  const std::uint32_t top = quotient(m, by_10_8);
  word::store(p - 8, decimal::text(m - top * 100000000));
  if (top != 0) std::memcpy(p - 10, pair(top), 2);
  prefix(c, to);
  const auto minus = static_cast<char>(-static_cast<int>(negative));
  to[3] = static_cast<char>(to[3] ^ ((to[3] ^ '-') & minus));
  return p;
}

// The record's text in 32-bit words, likewise.
inline char* text_end_32(signed char c, bool negative, std::uint32_t m,
                         char* to) {
  using namespace record_format_detail;
  if (m < 10000) return short_text(c, negative, m, to);
  const int size = text_size(negative, m);
  prefix(c, to);
  to[3] = '-';
  char* q = to + size;
  // Four digits a step, then the last one to four.
  while (m >= 10000) {
    const std::uint32_t d = quotient(m, by_10_4);
    const std::uint32_t r = m - d * 10000;
    const std::uint32_t hi = hundreds(r);
    q -= 4;
    std::memcpy(q, pair(hi), 2);
    std::memcpy(q + 2, pair(r - hi * 100), 2);
    m = d;
  }
  last_digits(m, q);
  return to + size;
}

// The same from the record's number.
inline char* text_end_64(signed char c, std::int32_t i, char* to) {
  return text_end_64(c, i < 0, record_format_detail::magnitude(i), to);
}
inline char* text_end_32(signed char c, std::int32_t i, char* to) {
  return text_end_32(c, i < 0, record_format_detail::magnitude(i), to);
}

// The same, giving the count of the text's bytes.
inline int format_record_64(signed char c, std::int32_t i, char* to) {
  return static_cast<int>(text_end_64(c, i, to) - to);
}
inline int format_record_32(signed char c, std::int32_t i, char* to) {
  return static_cast<int>(text_end_32(c, i, to) - to);
}

// The record's text in the machine's words, giving its end or its count.
inline char* text_end(signed char c, bool negative, std::uint32_t m, char* to) {
  if constexpr (sizeof(void*) >= 8) {
    return text_end_64(c, negative, m, to);
  } else {
    return text_end_32(c, negative, m, to);
  }
}
inline char* text_end(signed char c, std::int32_t i, char* to) {
  return text_end(c, i < 0, record_format_detail::magnitude(i), to);
}
inline int format_record(signed char c, std::int32_t i, char* to) {
  return static_cast<int>(text_end(c, i, to) - to);
}

#endif
