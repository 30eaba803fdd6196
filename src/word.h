#ifndef RECECHO_WORD_H
#define RECECHO_WORD_H

#include <cstdint>
#include <cstring>

#include "compiler.h"

// Eight bytes at a time in a 64-bit word, byte k of the text in bits 8k to
// 8k + 7 whatever the machine's byte order: a test of each byte at once,
// with no branch, where a loop would stop at a byte it cannot predict.
// Each test gives 0x80 in the bytes that pass and 0 in the others, exactly:
// no carry or borrow crosses from one byte into the next.
namespace word {

using u64 = std::uint64_t;
constexpr u64 ones = ~u64{0} / 255;
constexpr u64 high = ones * 0x80;
constexpr u64 low7 = ones * 0x7f;

inline u64 load(const char* p) {
  u64 w;
  std::memcpy(&w, p, sizeof w);
  return rececho_little_endian(w);
}
inline void store(char* p, u64 w) {
  w = rececho_little_endian(w);
  std::memcpy(p, &w, sizeof w);
}
// Bytes b with lo < b < hi, for hi <= 128.
template <unsigned lo, unsigned hi>
constexpr u64 between(u64 w) {
  const u64 t = w & low7;
  return (ones * (127 + hi) - t) & ~w & (t + ones * (127 - lo)) & high;
}

// Bytes equal to b.
template <unsigned b>
constexpr u64 equal(u64 w) {
  const u64 x = w ^ ones * b;
  return ~(((x & low7) + low7) | x) & high;
}

// White space of the classic locale: tab to carriage return, and space.
constexpr u64 spaces(u64 w) {
  return between<'\t' - 1, '\r' + 1>(w) | equal<' '>(w);
}

constexpr u64 digits(u64 w) { return between<'0' - 1, '9' + 1>(w); }

// The index of the first byte flagged in m, which must not be 0.
inline int first(u64 m) { return rececho_low_bit(m) >> 3; }

// The number that eight digit values (0 to 9, the first the most
// significant) stand for: pairs, then fours, then the eight.
constexpr std::uint32_t number(u64 w) {
  w = w * 10 + (w >> 8);
  w = ((w & 0x000000ff000000ff) * (100 + (u64{1000000} << 32)) +
       ((w >> 16 & 0x000000ff000000ff) * (1 + (u64{10000} << 32)))) >>
      32;
  return static_cast<std::uint32_t>(w);
}

// The eight decimal digits of m < 100000000, as text, leading zeros and all.
constexpr u64 text(std::uint32_t m) {
  const std::uint32_t a = m / 10000;
  u64 w = a | u64{m - a * 10000} << 32;            // two fours
  u64 q = (w * 10486) >> 20 & 0x0000007f0000007f;  // each four / 100
  w = q | (w - q * 100) << 16;                     // four pairs
  q = (w * 103) >> 10 & 0x000f000f000f000f;        // each pair / 10
  w = q | (w - q * 10) << 8;                       // eight digits
  return w | ones * '0';
}

}  // namespace word

#endif
