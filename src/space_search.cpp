#include "space_search.h"

#include <cassert>

#include "attributes.h"
#include "bits.h"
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

// 0xff in each of the 16 bytes at p that is white space.
RECECHO_TARGET("sse2") inline __m128i spaces_at(const char* p) {
  return white_space_sse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// A bit for each of the 16 bytes at p that is a graph.
RECECHO_TARGET("sse2") inline unsigned graphs_at(const char* p) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(spaces_at(p))) & 0xffffu;
}

RECECHO_TARGET("sse2")
const char* skip_white_space_sse2(const char* p, const char* e) {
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
    if (const unsigned graphs = graphs_at(p)) {
      return p + rececho_low_bit(graphs);
    }
  }
  return skip_white_space_portable(p, e);
}

RECECHO_TARGET("sse2")
const char* last_graph_sse2(const char* p, const char* e) {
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
    if (const unsigned graphs = graphs_at(e - 16)) {
      return e - 16 + rececho_top_bit(graphs);
    }
  }
  return last_graph_portable(p, e);
}

#endif

const implementation<graph_search> white_space_skip_implementations[] = {
#if RECECHO_X86_VECTORS
    {"sse2", feature::sse2, skip_white_space_sse2},
#endif
    {"portable", 0, skip_white_space_portable},
};

const implementation<graph_search> last_graph_implementations[] = {
#if RECECHO_X86_VECTORS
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
