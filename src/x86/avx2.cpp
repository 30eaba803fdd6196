// The AVX2 set: thirty-two bytes a vector for the white-space and line
// searches. Its record scan and echo loop are the SSSE3 set's, its text
// steps the SSE2 set's.

#include <cstdint>

#include "attributes.h"
#include "bits.h"
#include "line_count_steps.h"
#include "processor.h"
#include "space_search_steps.h"
#include "white_space.h"
#include "x86/kernels_x86.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>

RECECHO_TARGET_BEGIN(RECECHO_ISA_AVX2)

namespace {

// Code built for AVX leaves the upper halves of the vector registers in
// use, and every SSE instruction after it (the record scan, the C library)
// then pays, on some processors for as long as they stay so. The compilers
// clear them on some exits only: every routine of this set calls this on
// each of its exits, before it hands the rest of its range to other code,
// portable tails included.
RECECHO_ALWAYS_INLINE inline void leave_avx() { _mm256_zeroupper(); }

// 0xff in each byte of v that is white space.
__m256i white_space_avx2(__m256i v) {
  const __m256i table = _mm256_broadcastsi128_si256(_mm_loadu_si128(
      reinterpret_cast<const __m128i*>(white_space::nibbles.at)));
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
}

// Thirty-two bytes with AVX2, by the nibble table.
struct avx2_spaces {
  static constexpr int size = 32;
  static void leave() { leave_avx(); }
  static __m256i spaces(const char* p) {
    return white_space_avx2(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  static std::uint32_t graphs(const char* p) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces(p)));
  }
  static bool all_white(const char* p) {
    __m256i all = spaces(p);
    for (int k = size; k < 4 * size; k += size) {
      all = _mm256_and_si256(all, spaces(p + k));
    }
    return _mm256_movemask_epi8(all) == -1;
  }
};

// Line ends by compares, thirty-two bytes a vector.
struct avx2_lines {
  static constexpr int size = 32;
  static void leave() { leave_avx(); }
  using lanes = __m256i;
  static __m256i line_ends(const char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  }
  static std::uint32_t line_end_bits(const char* p) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(line_ends(p)));
  }
  static void clear(__m256i& lanes) { lanes = _mm256_setzero_si256(); }
  static void count_step(__m256i& lanes, const char* p) {
    const __m256i two = _mm256_add_epi8(line_ends(p), line_ends(p + 32));
    lanes = _mm256_sub_epi8(
        lanes, _mm256_add_epi8(
                   two, _mm256_add_epi8(line_ends(p + 64), line_ends(p + 96))));
  }
  static std::int64_t sum(const __m256i& lanes) {
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(sums),
                                        _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si32(pairs) + _mm_extract_epi16(pairs, 4);
  }
  static std::int64_t count_rest(const char* p, const char* e) {
    return x86::count_lines_sse2(p, e);
  }
  static const char* last_rest(const char* p, const char* e) {
    return x86::last_line_end_sse2(p, e);
  }
};

}  // namespace

namespace x86 {

const char* skip_white_space_avx2(const char* p, const char* e) {
  return space_search_steps::skip_by<avx2_spaces>(p, e);
}

const char* last_graph_avx2(const char* p, const char* e) {
  return space_search_steps::last_graph_by<avx2_spaces>(p, e);
}

std::int64_t count_lines_avx2(const char* p, const char* e) {
  return line_count_steps::count_by<avx2_lines>(p, e);
}

const char* last_line_end_avx2(const char* p, const char* e) {
  return line_count_steps::last_line_end_by<avx2_lines>(p, e);
}

}  // namespace x86

RECECHO_TARGET_END
#endif
