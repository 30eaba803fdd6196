#include "space_search.h"

#include <cassert>
#include <cstdint>

#include "attributes.h"
#include "bits.h"
#include "vector_state.h"
#include "white_space.h"
#include "word.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

const char* skip_white_space_portable(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 graphs = ~word::spaces(word::load(p)) & word::high;
    if (graphs != 0) return p + word::first(graphs);
    p += 8;
  }
  while (p != e && is_space(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* last_graph_portable(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 graphs = ~word::spaces(word::load(e - 8)) & word::high;
    if (graphs != 0) return e - 8 + (rececho_top_bit64(graphs) >> 3);
    e -= 8;
  }
  while (e != p) {
    if (!is_space(static_cast<unsigned char>(*--e))) return e;
  }
  return nullptr;
}

#if RECECHO_X86_VECTORS

// The searches written once for a vector V of V::size bytes: V::graphs
// gives a bit for each graph among the bytes at p, V::all_white whether
// all the four vectors' bytes at p are white space, and V::leave() is
// called on each exit (see vector_state.h). (Eight
// vectors of 16 a step cost more on 32-bit x86, short of registers.)
template <class V>
constexpr int step = 4 * V::size;

template <class V>
RECECHO_ALWAYS_INLINE inline const char* skip_by(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= step<V> && V::all_white(p)) p += step<V>;
  for (; e - p >= V::size; p += V::size) {
    if (const std::uint32_t graphs = V::graphs(p)) {
      V::leave();
      return p + rececho_low_bit(graphs);
    }
  }
  V::leave();
  return skip_white_space_portable(p, e);
}

template <class V>
RECECHO_ALWAYS_INLINE inline const char* last_graph_by(const char* p,
                                                       const char* e) {
  assert(p <= e);
  while (e - p >= step<V> && V::all_white(e - step<V>)) e -= step<V>;
  for (; e - p >= V::size; e -= V::size) {
    if (const std::uint32_t graphs = V::graphs(e - V::size)) {
      V::leave();
      return e - V::size + rececho_top_bit(graphs);
    }
  }
  V::leave();
  return last_graph_portable(p, e);
}

template <typename T>
const __m128i* at16(const T* p) {
  return reinterpret_cast<const __m128i*>(p);
}

// Sixteen bytes with SSE2: white space by compares.
struct sse2 {
  static constexpr int size = 16;
  static void leave() {}
  RECECHO_TARGET("sse2") static __m128i spaces(const char* p) {
    return white_space_sse2(_mm_loadu_si128(at16(p)));
  }
  RECECHO_TARGET("sse2") static std::uint32_t graphs(const char* p) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(spaces(p))) & 0xffff;
  }
  RECECHO_TARGET("sse2") static bool all_white(const char* p) {
    __m128i all = spaces(p);
    for (int k = size; k < 4 * size; k += size) {
      all = _mm_and_si128(all, spaces(p + k));
    }
    return _mm_movemask_epi8(all) == 0xffff;
  }
};

// Sixteen bytes with SSSE3: white space by the nibble table.
struct ssse3 {
  static constexpr int size = 16;
  static void leave() {}
  RECECHO_TARGET("ssse3") static __m128i spaces(const char* p) {
    return white_space_ssse3(_mm_loadu_si128(at16(p)));
  }
  RECECHO_TARGET("ssse3") static std::uint32_t graphs(const char* p) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(spaces(p))) & 0xffff;
  }
  RECECHO_TARGET("ssse3") static bool all_white(const char* p) {
    __m128i all = spaces(p);
    for (int k = size; k < 4 * size; k += size) {
      all = _mm_and_si128(all, spaces(p + k));
    }
    return _mm_movemask_epi8(all) == 0xffff;
  }
};

// Thirty-two bytes with AVX2, by the nibble table.
struct avx2 {
  static constexpr int size = 32;
  RECECHO_TARGET("avx2") static void leave() { leave_avx(); }
  RECECHO_TARGET("avx2") static __m256i spaces(const char* p) {
    return white_space_avx2(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  RECECHO_TARGET("avx2") static std::uint32_t graphs(const char* p) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces(p)));
  }
  RECECHO_TARGET("avx2") static bool all_white(const char* p) {
    __m256i all = spaces(p);
    for (int k = size; k < 4 * size; k += size) {
      all = _mm256_and_si256(all, spaces(p + k));
    }
    return _mm256_movemask_epi8(all) == -1;
  }
};

RECECHO_TARGET("sse2")
const char* skip_white_space_sse2(const char* p, const char* e) {
  return skip_by<sse2>(p, e);
}
RECECHO_TARGET("ssse3")
const char* skip_white_space_ssse3(const char* p, const char* e) {
  return skip_by<ssse3>(p, e);
}
RECECHO_TARGET("avx2,bmi,bmi2")
const char* skip_white_space_avx2(const char* p, const char* e) {
  return skip_by<avx2>(p, e);
}

RECECHO_TARGET("sse2")
const char* last_graph_sse2(const char* p, const char* e) {
  return last_graph_by<sse2>(p, e);
}
RECECHO_TARGET("ssse3")
const char* last_graph_ssse3(const char* p, const char* e) {
  return last_graph_by<ssse3>(p, e);
}
RECECHO_TARGET("avx2,bmi,bmi2")
const char* last_graph_avx2(const char* p, const char* e) {
  return last_graph_by<avx2>(p, e);
}

#endif

const implementation<graph_search> white_space_skip_implementations[] = {
#if RECECHO_X86_VECTORS
    {"avx2", feature::with_avx2, skip_white_space_avx2},
    {"ssse3", feature::with_ssse3, skip_white_space_ssse3},
    {"sse2", feature::sse2, skip_white_space_sse2},
#endif
    {"portable", 0, skip_white_space_portable},
};

const implementation<graph_search> last_graph_implementations[] = {
#if RECECHO_X86_VECTORS
    {"avx2", feature::with_avx2, last_graph_avx2},
    {"ssse3", feature::with_ssse3, last_graph_ssse3},
    {"sse2", feature::sse2, last_graph_sse2},
#endif
    {"portable", 0, last_graph_portable},
};

}  // namespace

extern const implementation_table<graph_search> white_space_skips =
    table_of(white_space_skip_implementations);
extern const implementation_table<graph_search> last_graph_searches =
    table_of(last_graph_implementations);

const char* skip_white_space(const char* p, const char* e) {
  return chosen<white_space_skips>::call(p, e);
}

const char* last_graph(const char* p, const char* e) {
  return chosen<last_graph_searches>::call(p, e);
}
