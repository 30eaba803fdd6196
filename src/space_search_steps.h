#ifndef RECECHO_SPACE_SEARCH_STEPS_H
#define RECECHO_SPACE_SEARCH_STEPS_H

#include <cassert>
#include <cstdint>

#include "attributes.h"
#include "bits.h"
#include "white_space.h"
#include "word.h"

// The white-space searches in portable code, eight bytes a step, and
// written once for any vector, which each vector set builds for itself.
namespace space_search_steps {

inline const char* skip_white_space_portable(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 graphs = ~word::spaces(word::load(p)) & word::high;
    if (graphs != 0) return p + word::first(graphs);
    p += 8;
  }
  while (p != e && is_space(static_cast<unsigned char>(*p))) ++p;
  return p;
}

inline const char* last_graph_portable(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 graphs = ~word::spaces(word::load(e - 8)) & word::high;
    if (graphs != 0) return e - 8 + (bits::top_bit64(graphs) >> 3);
    e -= 8;
  }
  while (e != p) {
    if (!is_space(static_cast<unsigned char>(*--e))) return e;
  }
  return nullptr;
}

// The searches written once for a vector V of V::size bytes: V::graphs
// gives a bit for each graph among the bytes at p, V::all_white whether
// all the four vectors' bytes at p are white space, and V::leave() is
// called on each exit (see leave_avx). (Eight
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
      return p + bits::low_bit(graphs);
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
      return e - V::size + bits::top_bit(graphs);
    }
  }
  V::leave();
  return last_graph_portable(p, e);
}

}  // namespace space_search_steps

#endif
