#ifndef RECECHO_BITS_H
#define RECECHO_BITS_H

#include <cstdint>

#include "attributes.h"

// Bit operations and byte order: the compiler's builtins where it has
// them, portable loops elsewhere.
namespace bits {

// The index of the highest set bit of x, which must not be 0.
inline int top_bit(std::uint32_t x) {
#if defined(__GNUC__)
  return 31 - __builtin_clz(x);
#else
  int n = 0;
  for (; x > 1; x >>= 1) ++n;
  return n;
#endif
}

// The index of the highest set bit of x, which must not be 0.
inline int top_bit64(std::uint64_t x) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(x);
#else
  int n = 0;
  for (; x > 1; x >>= 1) ++n;
  return n;
#endif
}

// The index of the lowest set bit of x, which must not be 0. Forced
// inline: code built for an instruction set would otherwise take it in
// late, its branches guessed as around a call (the 32-bit SSSE3 loop then
// kept the record's start on the stack).
RECECHO_ALWAYS_INLINE inline int low_bit(std::uint32_t x) {
#if defined(__GNUC__)
  return __builtin_ctz(x);
#else
  int n = 0;
  for (; (x & 1) == 0; x >>= 1) ++n;
  return n;
#endif
}
inline int low_bit(std::uint64_t x) {
#if defined(__GNUC__)
  return __builtin_ctzll(x);
#else
  int n = 0;
  for (; (x & 1) == 0; x >>= 1) ++n;
  return n;
#endif
}

// x as a little-endian machine holds it: the same on one, its bytes
// reversed on a big-endian one.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline std::uint64_t little_endian(std::uint64_t x) {
  return __builtin_bswap64(x);
}
inline std::uint32_t little_endian(std::uint32_t x) {
  return __builtin_bswap32(x);
}
#else
inline std::uint64_t little_endian(std::uint64_t x) { return x; }
inline std::uint32_t little_endian(std::uint32_t x) { return x; }
#endif

}  // namespace bits

#endif
