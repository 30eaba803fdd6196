#ifndef RECECHO_COMPILER_H
#define RECECHO_COMPILER_H

#include <cstdint>

// What the code asks of particular compilers, in one place. Elsewhere the
// macros below are empty or 0 and the functions take a plain form, and the
// code stays correct without them.

#if defined(__GNUC__)
// Inline every call in the function's body, recursively: for the hot loop.
#define RECECHO_FLATTEN __attribute__((flatten))
// Kept out of line and out of the hot path's way: for what runs rarely.
#define RECECHO_COLD __attribute__((noinline, cold))
// A condition that holds rarely: its code is laid out of the way.
#define RECECHO_UNLIKELY(x) __builtin_expect(static_cast<bool>(x), 0)
#else
#define RECECHO_FLATTEN
#define RECECHO_COLD
#define RECECHO_UNLIKELY(x) (x)
#endif

// The index of the highest set bit of x, which must not be 0.
inline int rececho_top_bit(std::uint32_t x) {
#if defined(__GNUC__)
  return 31 - __builtin_clz(x);
#else
  int n = 0;
  for (; x > 1; x >>= 1) ++n;
  return n;
#endif
}

// The index of the lowest set bit of x, which must not be 0.
inline int rececho_low_bit(std::uint32_t x) {
#if defined(__GNUC__)
  return __builtin_ctz(x);
#else
  int n = 0;
  for (; (x & 1) == 0; x >>= 1) ++n;
  return n;
#endif
}
inline int rececho_low_bit(std::uint64_t x) {
#if defined(__GNUC__)
  return __builtin_ctzll(x);
#else
  int n = 0;
  for (; (x & 1) == 0; x >>= 1) ++n;
  return n;
#endif
}

// The index of the highest set bit of x, which must not be 0.
inline int rececho_top_bit64(std::uint64_t x) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(x);
#else
  int n = 0;
  for (; x > 1; x >>= 1) ++n;
  return n;
#endif
}

// x as a little-endian machine holds it: the same on one, its bytes
// reversed on a big-endian one.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline std::uint64_t rececho_little_endian(std::uint64_t x) {
  return __builtin_bswap64(x);
}
inline std::uint32_t rececho_little_endian(std::uint32_t x) {
  return __builtin_bswap32(x);
}
#else
inline std::uint64_t rececho_little_endian(std::uint64_t x) { return x; }
inline std::uint32_t rececho_little_endian(std::uint32_t x) { return x; }
#endif

// SSE2: x86-64 always has it; 32-bit x86 is asked at run time, since the
// oldest processors a 32-bit Windows runs on lack it. RECECHO_SSE2 is 1
// where it is always there, 2 where it must be asked for, 0 elsewhere.
#if defined(__SSE2__)
#define RECECHO_SSE2 1
#define RECECHO_SSE2_TARGET
#elif defined(__GNUC__) && defined(__i386__)
#define RECECHO_SSE2 2
#define RECECHO_SSE2_TARGET __attribute__((target("sse2")))
#else
#define RECECHO_SSE2 0
#define RECECHO_SSE2_TARGET
#endif

// Vector code for instruction sets the build does not assume, chosen at
// run time (x86-64 and 32-bit x86): RECECHO_X86_VECTORS is 1 where the
// compiler builds a function for a set named by RECECHO_TARGET and can ask
// the processor what it has, 0 elsewhere. RECECHO_ALWAYS_INLINE lets such
// a function take in plain code written once for every set.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define RECECHO_X86_VECTORS 1
#define RECECHO_TARGET(isa) __attribute__((target(isa)))
#define RECECHO_ALWAYS_INLINE __attribute__((always_inline))
#define RECECHO_NOINLINE __attribute__((noinline))
// What the processor has; asked once a run, when the code is chosen.
inline bool rececho_has_ssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
#else
#define RECECHO_X86_VECTORS 0
#define RECECHO_TARGET(isa)
#define RECECHO_ALWAYS_INLINE
#define RECECHO_NOINLINE
#endif

// Arguments in registers, for a call through a pointer on 32-bit x86,
// where they would otherwise go through the stack.
#if defined(__GNUC__) && defined(__i386__)
#define RECECHO_REGISTER_ARGS __attribute__((regparm(3)))
#else
#define RECECHO_REGISTER_ARGS
#endif

#if RECECHO_SSE2 == 2
// Whether the processor has SSE2, asked once.
inline bool rececho_has_sse2() {
  static const bool yes =
      (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));
  return yes;
}
#endif

#endif
