#ifndef RECECHO_VECTOR_STATE_H
#define RECECHO_VECTOR_STATE_H

#include "attributes.h"
#include "processor.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>

// Code built for AVX leaves the upper halves of the vector registers in
// use, and every SSE instruction after it (the record scan, the C library)
// then pays, on some processors for as long as they stay so. The compilers
// clear them on some exits only: every routine built for AVX calls this
// on each of its exits, before it hands the rest of its range to other
// code, portable tails included.
RECECHO_TARGET("avx")
RECECHO_ALWAYS_INLINE inline void leave_avx() { _mm256_zeroupper(); }
#endif

#endif
