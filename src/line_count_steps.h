#ifndef RECECHO_LINE_COUNT_STEPS_H
#define RECECHO_LINE_COUNT_STEPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "attributes.h"
#include "bits.h"

// The line searches in portable code, a std::uintptr_t (chunk) a step,
// and written once for any vector, which each vector set builds for itself.
namespace line_count_steps {

inline std::int64_t count_lines_portable(const char* p, const char* e) {
  using chunk = std::uintptr_t;  // what the machine adds in one step
  constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk));
  constexpr chunk ones = ~chunk{0} / 255;
  constexpr chunk low7 = ones * 0x7f;
  constexpr chunk even = ~chunk{0} / 0xffff * 0xff;  // 0x00ff00ff...
  std::int64_t n = 0;
  while (e - p >= size) {
    // Each byte lane gets 1 where the byte is '\n', for up to 255 chunks.
    chunk lanes = 0;
    for (int k = 0; k < 255 && e - p >= size; ++k, p += size) {
      chunk w;
      std::memcpy(&w, p, sizeof w);
      w ^= ones * '\n';
      // The high bit of a lane set where the lane is zero.
      lanes += (~(((w & low7) + low7) | w) & ~low7) >> 7;
    }
    // Add the lanes as 16-bit lanes, then all of those.
    chunk pairs = (lanes & even) + ((lanes >> 8) & even);
    for (unsigned shift = 16; shift < 8 * sizeof(chunk); shift *= 2) {
      pairs += pairs >> shift;
    }
    n += static_cast<std::int64_t>(pairs & 0xffff);
  }
  for (; p != e; ++p) n += *p == '\n';
  return n;
}

inline const char* last_line_end_portable(const char* p, const char* e) {
  using chunk = std::uintptr_t;
  constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk));
  constexpr chunk ones = ~chunk{0} / 255;
  constexpr chunk low7 = ones * 0x7f;
  while (e - p >= size) {
    chunk w;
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

// The line ends in [p, e) by vectors V of V::size bytes, 128 bytes a step
// into byte lanes of V::lanes: V::clear empties them, V::count_step takes
// the line ends of the step at p from each lane (a line end is 0xff), and
// V::sum adds all the lanes. V::leave() is called before the rest of the
// range is handed on (see leave_avx), and V::count_rest counts that rest.
// The lanes go by reference: no vector is passed or returned by a function
// built for no instruction set.
template <class V>
RECECHO_ALWAYS_INLINE inline std::int64_t count_by(const char* p,
                                                   const char* e) {
  constexpr int steps = 255 / (128 / V::size);  // before a lane passes 255
  std::int64_t n = 0;
  while (e - p >= 128) {
    typename V::lanes lanes;
    V::clear(lanes);
    for (int k = 0; k < steps && e - p >= 128; ++k, p += 128) {
      V::count_step(lanes, p);
    }
    n += V::sum(lanes);
  }
  V::leave();
  return n + V::count_rest(p, e);
}

// The last line end in [p, e), or null, a vector a step from the end;
// V::last_rest searches what is left.
template <class V>
RECECHO_ALWAYS_INLINE inline const char* last_line_end_by(const char* p,
                                                          const char* e) {
  while (e - p >= V::size) {
    const std::uint32_t found = V::line_end_bits(e - V::size);
    if (found != 0) {
      V::leave();
      return e - V::size + bits::top_bit(found);
    }
    e -= V::size;
  }
  V::leave();
  return V::last_rest(p, e);
}

}  // namespace line_count_steps

#endif
