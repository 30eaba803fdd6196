#ifndef RECECHO_COMPILER_H
#define RECECHO_COMPILER_H

// What the code asks of particular compilers, in one place. Elsewhere the
// macros below are empty or 0, and the code stays correct without them.

// RECECHO_FLATTEN: inline every call in the function's body that can be
// (GCC and clang, which also defines __GNUC__).
#if defined(__GNUC__)
#define RECECHO_FLATTEN __attribute__((flatten))
#else
#define RECECHO_FLATTEN
#endif

// RECECHO_SSE2: 1 where the target always has SSE2 (x86-64 among them);
// 2 on 32-bit x86 with GCC or clang, whose functions marked
// RECECHO_SSE2_TARGET may use it once the processor is asked at run time
// (the oldest processors a 32-bit Windows runs on lack it); 0 elsewhere.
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

#endif
