#include "line_count.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "attributes.h"
#include "bits.h"
#include "vector_state.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

std::int64_t count_lines_portable(const char* p, const char* e) {
  using word = std::uintptr_t;  // what the machine adds in one step
  constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(word));
  constexpr word ones = ~word{0} / 255;
  constexpr word low7 = ones * 0x7f;
  constexpr word even = ~word{0} / 0xffff * 0xff;  // 0x00ff00ff...
  std::int64_t n = 0;
  while (e - p >= size) {
    // Each byte lane gets 1 where the byte is '\n', for up to 255 words.
    word lanes = 0;
    for (int k = 0; k < 255 && e - p >= size; ++k, p += size) {
      word w;
      std::memcpy(&w, p, sizeof w);
      w ^= ones * '\n';
      // The high bit of a lane set where the lane is zero.
      lanes += (~(((w & low7) + low7) | w) & ~low7) >> 7;
    }
    // Add the lanes as 16-bit lanes, then all of those.
    word pairs = (lanes & even) + ((lanes >> 8) & even);
    for (unsigned shift = 16; shift < 8 * sizeof(word); shift *= 2) {
      pairs += pairs >> shift;
    }
    n += static_cast<std::int64_t>(pairs & 0xffff);
  }
  for (; p != e; ++p) n += *p == '\n';
  return n;
}

const char* last_line_end_portable(const char* p, const char* e) {
  using word = std::uintptr_t;
  constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(word));
  constexpr word ones = ~word{0} / 255;
  constexpr word low7 = ones * 0x7f;
  while (e - p >= size) {
    word w;
    std::memcpy(&w, e - size, sizeof w);
    w ^= ones * '\n';
    // The high bit of a lane set where the lane is zero, exactly.
    if ((~(((w & low7) + low7) | w) & ~low7) != 0) break;  // one in here
    e -= size;
  }
  while (e != p) {
    if (*--e == '\n') return e;
  }
  return nullptr;
}

#if RECECHO_X86_VECTORS

// 0xff in each lane of the 16 bytes at p that is a line end.
RECECHO_TARGET("sse2")
inline __m128i newlines_at(const char* p, __m128i newline) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_cmpeq_epi8(v, newline);
}

RECECHO_TARGET("sse2")
std::int64_t count_lines_sse2(const char* p, const char* e) {
  const __m128i newline = _mm_set1_epi8('\n');
  std::int64_t n = 0;
  while (e - p >= 128) {
    // Each byte lane counts its line ends, eight a step, for up to 255.
    __m128i lanes = _mm_setzero_si128();
    for (int k = 0; k < 31 && e - p >= 128; ++k, p += 128) {
      __m128i step = newlines_at(p, newline);
      for (int at = 16; at < 128; at += 16) {
        step = _mm_add_epi8(step, newlines_at(p + at, newline));
      }
      lanes = _mm_sub_epi8(lanes, step);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    n += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
  return n + count_lines_portable(p, e);
}

RECECHO_TARGET("sse2")
const char* last_line_end_sse2(const char* p, const char* e) {
  const __m128i newline = _mm_set1_epi8('\n');
  while (e - p >= 16) {
    const auto found =
        static_cast<unsigned>(_mm_movemask_epi8(newlines_at(e - 16, newline)));
    if (found != 0) return e - 16 + rececho_top_bit(found);
    e -= 16;
  }
  return last_line_end_portable(p, e);
}

// 0xff in each lane of the 32 bytes at p that is a line end.
RECECHO_TARGET("avx2")
inline __m256i newlines_at(const char* p, __m256i newline) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_cmpeq_epi8(v, newline);
}

RECECHO_TARGET("avx2,bmi,bmi2")
std::int64_t count_lines_avx2(const char* p, const char* e) {
  const __m256i newline = _mm256_set1_epi8('\n');
  std::int64_t n = 0;
  while (e - p >= 128) {
    // Each byte lane counts its line ends, four a step, for up to 255.
    __m256i lanes = _mm256_setzero_si256();
    for (int k = 0; k < 63 && e - p >= 128; ++k, p += 128) {
      const __m256i two = _mm256_add_epi8(newlines_at(p, newline),
                                          newlines_at(p + 32, newline));
      lanes = _mm256_sub_epi8(
          lanes,
          _mm256_add_epi8(two, _mm256_add_epi8(newlines_at(p + 64, newline),
                                               newlines_at(p + 96, newline))));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(sums),
                                        _mm256_extracti128_si256(sums, 1));
    n += _mm_cvtsi128_si32(pairs) + _mm_extract_epi16(pairs, 4);
  }
  leave_avx();
  return n + count_lines_sse2(p, e);
}

RECECHO_TARGET("avx2,bmi,bmi2")
const char* last_line_end_avx2(const char* p, const char* e) {
  const __m256i newline = _mm256_set1_epi8('\n');
  while (e - p >= 32) {
    const auto found = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(newlines_at(e - 32, newline)));
    if (found != 0) {
      leave_avx();
      return e - 32 + rececho_top_bit(found);
    }
    e -= 32;
  }
  leave_avx();
  return last_line_end_sse2(p, e);
}

#endif

const implementation<line_count> line_count_implementations[] = {
#if RECECHO_X86_VECTORS
    {"avx2", feature::with_avx2, count_lines_avx2},
    {"sse2", feature::sse2, count_lines_sse2},
#endif
    {"portable", 0, count_lines_portable},
};

const implementation<line_end_search> last_line_end_implementations[] = {
#if RECECHO_X86_VECTORS
    {"avx2", feature::with_avx2, last_line_end_avx2},
    {"sse2", feature::sse2, last_line_end_sse2},
#endif
    {"portable", 0, last_line_end_portable},
};

}  // namespace

extern const implementation_table<line_count> line_counts =
    table_of(line_count_implementations);
extern const implementation_table<line_end_search> last_line_end_searches =
    table_of(last_line_end_implementations);

const char* last_line_end(const char* p, const char* e) {
  assert(p <= e);
  return chosen<last_line_end_searches>::call(p, e);
}

std::int64_t count_lines(const char* p, const char* e) {
  assert(p <= e);
  return chosen<line_counts>::call(p, e);
}
