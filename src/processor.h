#ifndef RECECHO_PROCESSOR_H
#define RECECHO_PROCESSOR_H

// What the processor has, asked once, and what each instruction set's
// code needs of it: kernels.h chooses the code by it.

// Vector code for instruction sets the build does not assume, on x86-64
// and 32-bit x86 (where even SSE2 is asked for: the oldest processors a
// 32-bit Windows runs on lack it); elsewhere the portable code alone.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define RECECHO_X86_VECTORS 1
#else
#define RECECHO_X86_VECTORS 0
#endif

// What an implementation needs of the processor, as bits.
namespace feature {
constexpr unsigned sse2 = 1u << 0;
constexpr unsigned ssse3 = 1u << 1;
// With the operating system's support for its registers, which
// __builtin_cpu_supports asks for.
constexpr unsigned avx2 = 1u << 2;
constexpr unsigned bmi1 = 1u << 3;
constexpr unsigned bmi2 = 1u << 4;
// What code built for a set needs: the sets it builds on too.
constexpr unsigned with_ssse3 = sse2 | ssse3;
constexpr unsigned with_avx2 = with_ssse3 | avx2 | bmi1 | bmi2;
}  // namespace feature

// What the compiler builds each set's code for, beside the features above
// that it needs: feature::sse2, feature::with_ssse3, feature::with_avx2.
#define RECECHO_ISA_SSE2 "sse2"
#define RECECHO_ISA_SSSE3 "ssse3"
#define RECECHO_ISA_AVX2 "avx2,bmi,bmi2"

// This processor's features, asked once.
inline unsigned processor_features() {
#if RECECHO_X86_VECTORS
  static const unsigned have = [] {
    __builtin_cpu_init();
    unsigned f = 0;
    if (__builtin_cpu_supports("sse2")) f |= feature::sse2;
    if (__builtin_cpu_supports("ssse3")) f |= feature::ssse3;
    if (__builtin_cpu_supports("avx2")) f |= feature::avx2;
    if (__builtin_cpu_supports("bmi")) f |= feature::bmi1;
    if (__builtin_cpu_supports("bmi2")) f |= feature::bmi2;
    return f;
  }();
  return have;
#else
  return 0;
#endif
}

// Whether the features have hold every one that needs asks for.
constexpr bool holds(unsigned have, unsigned needs) {
  return (needs & ~have) == 0;
}
inline bool runs_here(unsigned needs) {
  return holds(processor_features(), needs);
}

#endif
