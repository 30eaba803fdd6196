#include "space_search.h"

#include <cassert>

#include "compiler.h"
#include "white_space.h"
#include "word.h"

#if RECECHO_SSE2
#include <emmintrin.h>
#endif

const char* skip_white_space_by_word(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 other = ~word::spaces(word::load(p)) & word::high;
    if (other != 0) return p + word::first(other);
    p += 8;
  }
  while (p != e && is_space(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* last_non_space_by_word(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 other = ~word::spaces(word::load(e - 8)) & word::high;
    if (other != 0) return e - 8 + (rececho_top_bit64(other) >> 3);
    e -= 8;
  }
  while (e != p) {
    if (!is_space(static_cast<unsigned char>(*--e))) return e;
  }
  return nullptr;
}

#if RECECHO_SSE2
namespace {

// 0xff in each of the 16 bytes at p that is white space. Adding 114 takes
// '\t' to '\r', and no other byte, above 122 as a signed byte.
RECECHO_SSE2_TARGET inline __m128i spaces_at(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control =
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(114)), _mm_set1_epi8(122));
  return _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
}

// A bit for each of the 16 bytes at p that is not white space.
RECECHO_SSE2_TARGET inline unsigned others_at(const char* p) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(spaces_at(p))) & 0xffffu;
}

RECECHO_SSE2_TARGET const char* skip_white_space_by_vector(const char* p,
                                                           const char* e) {
  assert(p <= e);
  // Sixty-four bytes a step while they are all white space.
  while (e - p >= 64) {
    const __m128i all =
        _mm_and_si128(_mm_and_si128(spaces_at(p), spaces_at(p + 16)),
                      _mm_and_si128(spaces_at(p + 32), spaces_at(p + 48)));
    if (_mm_movemask_epi8(all) != 0xffff) break;
    p += 64;
  }
  for (; e - p >= 16; p += 16) {
    if (const unsigned others = others_at(p)) {
      return p + rececho_low_bit(others);
    }
  }
  return skip_white_space_by_word(p, e);
}

RECECHO_SSE2_TARGET const char* last_non_space_by_vector(const char* p,
                                                         const char* e) {
  assert(p <= e);
  // Sixty-four bytes a step while they are all white space.
  while (e - p >= 64) {
    const __m128i all =
        _mm_and_si128(_mm_and_si128(spaces_at(e - 64), spaces_at(e - 48)),
                      _mm_and_si128(spaces_at(e - 32), spaces_at(e - 16)));
    if (_mm_movemask_epi8(all) != 0xffff) break;
    e -= 64;
  }
  for (; e - p >= 16; e -= 16) {
    if (const unsigned others = others_at(e - 16)) {
      return e - 16 + rececho_top_bit(others);
    }
  }
  return last_non_space_by_word(p, e);
}

}  // namespace
#endif

const char* last_non_space(const char* p, const char* e) {
#if RECECHO_SSE2 == 1
  return last_non_space_by_vector(p, e);
#elif RECECHO_SSE2 == 2
  return rececho_has_sse2() ? last_non_space_by_vector(p, e)
                            : last_non_space_by_word(p, e);
#else
  return last_non_space_by_word(p, e);
#endif
}

const char* skip_white_space(const char* p, const char* e) {
#if RECECHO_SSE2 == 1
  return skip_white_space_by_vector(p, e);
#elif RECECHO_SSE2 == 2
  return rececho_has_sse2() ? skip_white_space_by_vector(p, e)
                            : skip_white_space_by_word(p, e);
#else
  return skip_white_space_by_word(p, e);
#endif
}
