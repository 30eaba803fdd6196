#ifndef RECECHO_COMPILER_H
#define RECECHO_COMPILER_H

#include <cstdint>

// What the program asks of a compiler beyond the language, each with a
// plain form for a compiler that has no such thing.

#if defined(__GNUC__)
// Inline every call in the function's body, recursively: for the hot loop.
#define RECECHO_FLATTEN __attribute__((flatten))
#else
#define RECECHO_FLATTEN
#endif

// The index of the highest set bit of x, which must not be 0.
inline int rececho_top_bit(std::uint32_t x) {
#if defined(__GNUC__)
  return 31 - __builtin_clz(x);
#else
  int n = 0;
  while (x >>= 1) ++n;
  return n;
#endif
}

#endif
