#ifndef RECECHO_DECIMAL_H
#define RECECHO_DECIMAL_H

#include <cstdint>

#include "word.h"

// Decimal conversion in the lanes of a 64-bit word: eight digits to a
// number and a number to eight digits, with no division.
namespace decimal {

using word::ones;
using word::u64;

// Division by d of every x < limit as x * multiplier >> shift, with the
// least shift whose multiplier, 2^shift / d rounded up, errs by so little
// that (limit - 1) * (multiplier * d - 2^shift) < 2^shift: then x / d and
// x * multiplier / 2^shift differ by less than 1 / d, and have one floor.
// The method is Granlund and Montgomery's ("Division by Invariant Integers
// using Multiplication", PLDI 1994). For d = 10 and limit 100 it gives
// 103 and 10: 99 * 103 >> 10 is 9.
struct reciprocal {
  u64 multiplier;
  int shift;
};
constexpr reciprocal reciprocal_of(u64 d, u64 limit) {
  for (int s = 0;; ++s) {
    const u64 m = ((u64{1} << s) + d - 1) / d;
    if ((limit - 1) * (m * d - (u64{1} << s)) < u64{1} << s) return {m, s};
  }
}

// The number that eight digit values (0 to 9, the first the most
// significant) stand for: pairs, then fours, then the eight, by the
// technique of fast_float's and simdjson's parse_eight_digits_unrolled in
// a form of its own. The values of "12345678" (1 in the low
// byte) become 12, 34, 56 and 78 in bytes 0, 2, 4 and 6, then
// 12 * 10^6 + 56 * 100 and 34 * 10^4 + 78 in the high half of two
// products, whose sum is 12345678.
constexpr std::uint32_t number(u64 w) {
  w = w * 10 + (w >> 8);
  w = ((w & 0x000000ff000000ff) * (100 + (u64{1000000} << 32)) +
       ((w >> 16 & 0x000000ff000000ff) * (1 + (u64{10000} << 32)))) >>
      32;
  return static_cast<std::uint32_t>(w);
}

namespace check {
// The eight digits of m as number reads them.
constexpr u64 values(std::uint32_t m) {
  u64 w = 0;
  for (int k = 7; k >= 0; --k, m /= 10) w |= u64{m % 10} << (8 * k);
  return w;
}
// number is a sum of each digit times a constant while no lane carries
// into the next, and none does even at 99999999 (its pairs fit a byte, its
// fours and the eight 32 bits): so it is right on all eight digits if it is
// on each digit alone.
constexpr bool number_exact() {
  if (number(values(99999999)) != 99999999) return false;
  for (std::uint32_t p = 1; p <= 10000000; p *= 10) {
    for (std::uint32_t d = 1; d <= 9; ++d) {
      if (number(values(d * p)) != d * p) return false;
    }
  }
  return true;
}
static_assert(number_exact(), "number misreads a digit");
static_assert(number(values(12345678)) == 12345678,
              "number disagrees with its example");
}  // namespace check

// The eight decimal digits of m < 100000000, as text, leading zeros and all:
// two fours in 32-bit lanes, then four pairs and eight digits in 16- and
// 8-bit lanes, each lane divided by multiplying, no product leaving its lane
// nor a quotient reaching into the next. 12345678 becomes the fours 1234
// and 5678, the pairs 12, 34, 56 and 78, then the digits 1 to 8, the text
// "12345678".
constexpr reciprocal four_by_100 = reciprocal_of(100, 10000);
// m / 10000 for m < 10^8, by a multiply that fits 64 bits.
constexpr reciprocal by_10000 = reciprocal_of(10000, 100000000);
static_assert(by_10000.multiplier <= ~u64{0} / 99999999,
              "m / 10000 overflows 64 bits");
constexpr reciprocal pair_by_10 = reciprocal_of(10, 100);
static_assert(pair_by_10.multiplier == 103 && pair_by_10.shift == 10,
              "reciprocal_of disagrees with its example");
// A lane's product stays in the lane, and the next lane's low bits, shifted
// down with it, stay above the bits the quotient is masked to (7 and 4).
static_assert(9999 * four_by_100.multiplier < u64{1} << 32 &&
                  four_by_100.shift <= 32 - 7,
              "a four's quotient mixes with the next lane");
static_assert(99 * pair_by_10.multiplier < u64{1} << 16 &&
                  pair_by_10.shift <= 16 - 4,
              "a pair's quotient mixes with the next lane");
constexpr u64 text(std::uint32_t m) {
  const auto a =
      static_cast<std::uint32_t>(m * by_10000.multiplier >> by_10000.shift);
  u64 w = a | u64{m - a * 10000} << 32;  // two fours
  u64 q = (w * four_by_100.multiplier) >> four_by_100.shift &
          0x0000007f0000007f;   // each four / 100
  w = q | (w - q * 100) << 16;  // four pairs
  q = (w * pair_by_10.multiplier) >> pair_by_10.shift &
      0x000f000f000f000f;     // each pair / 10
  w = q | (w - q * 10) << 8;  // eight digits
  return w | ones * '0';
}
static_assert(text(12345678) == 0x3837363534333231,  // "12345678"
              "text disagrees with its example");

}  // namespace decimal

#endif
