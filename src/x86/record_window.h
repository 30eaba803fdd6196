#ifndef RECECHO_X86_RECORD_WINDOW_H
#define RECECHO_X86_RECORD_WINDOW_H

#include "processor.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "attributes.h"
#include "bits.h"
#include "line_writer.h"
#include "record_scan.h"
#include "record_scan_steps.h"
#include "space_search.h"
#include "white_space.h"

// The record scan by a window of sixteen bytes, written once for any
// window V and built for each instruction set in sse2.cpp and ssse3.cpp:
// V::classify finds the window's white space, digits and signs, and
// V::digits joins its digits into a number.
namespace record_scan_x86 {

using namespace record_scan_steps;

// 0xff in each byte of v that is white space, with SSE2 by compares (the
// SSSE3 and AVX2 sets take the nibble table, one shuffle and one compare).
RECECHO_TARGET(RECECHO_ISA_SSE2) inline __m128i white_space_sse2(__m128i v) {
  const __m128i control =
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(white_space::lift)),
                     _mm_set1_epi8(white_space::floor));
  return _mm_or_si128(control,
                      _mm_cmpeq_epi8(v, _mm_set1_epi8(white_space::blank)));
}

// The vector steps' tables.
struct alignas(16) vector_tables {
  // White space by a byte's low four bits (see white_space.h).
  std::uint8_t space[16];
  // Loaded at +s, for s from 1 to 16: the shuffle that moves the first s
  // bytes of 16 to the end, zeros before them.
  std::int8_t align[32];
  // Loaded at +n, for n up to 16: 0xff in the last n bytes of 16.
  std::uint8_t tail[32];
  // Digits by a signed compare after an addition: adding 70 takes '0' to
  // '9', and no other byte, above 117 ('0' to 118, '9' to 127, '/' to 117
  // and ':' wraps to -128).
  std::int8_t plus70[16];
  std::int8_t above117[16];
  std::int8_t zero[16];
  std::int8_t minus[16];
  std::int8_t plus[16];
  // The factors that join neighbours: digits, pairs, fours.
  std::int8_t ten_one[16];
  std::int16_t ten_one16[8];
  std::int16_t hundred_one[8];
  std::int16_t myriad_one[8];
  // Loaded at +s, for s up to 15: the shuffle that moves byte s first.
  std::int8_t down[32];
  // Loaded at +32 len + 16 negative, for len up to 10: the largest
  // magnitude of len digits and that sign as text, 127 (above every
  // digit) where len digits can hold none too large.
  std::int8_t limits[11 * 32];
};

constexpr vector_tables make_vector_tables() {
  vector_tables t{};
  for (int k = 0; k < 32; ++k) {
    t.align[k] = static_cast<std::int8_t>(k - 16);  // negative: a zero byte
    t.tail[k] = k < 16 ? 0 : 0xff;
    t.down[k] = static_cast<std::int8_t>(k);
  }
  for (int k = 0; k < 11 * 32; ++k) t.limits[k] = 127;
  for (int negative = 0; negative < 2; ++negative) {
    std::uint32_t m = largest_magnitude(negative != 0);
    for (int k = 9; k >= 0; --k, m /= 10) {
      t.limits[10 * 32 + 16 * negative + k] =
          static_cast<std::int8_t>('0' + m % 10);
    }
  }
  for (int k = 0; k < 16; ++k) {
    t.space[k] = white_space::nibbles.at[k];
    t.plus70[k] = 70;
    t.above117[k] = 117;
    t.zero[k] = '0';
    t.minus[k] = '-';
    t.plus[k] = '+';
    t.ten_one[k] = k % 2 == 0 ? 10 : 1;
  }
  for (int k = 0; k < 8; ++k) {
    const bool first = k % 2 == 0;
    t.ten_one16[k] = first ? 10 : 1;
    t.hundred_one[k] = first ? 100 : 1;
    t.myriad_one[k] = first ? 10000 : 1;
  }
  return t;
}
constexpr vector_tables tables = make_vector_tables();

// The tables through a pointer the compiler cannot see through: it then
// takes each constant from memory in the instruction that uses it, where
// it would otherwise build it afresh in a register for every record.
inline const vector_tables& constants() {
  const vector_tables* t = &tables;
  __asm__("" : "+r"(t));
  return *t;
}

template <typename T>
const __m128i* at16(const T* p) {
  return reinterpret_cast<const __m128i*>(p);
}

// Bits of the bytes of a window that are white space, digits, and (on a
// 64-bit machine; 0 elsewhere) signs and minus signs.
struct window_masks {
  std::uint32_t space;
  std::uint32_t digit;
  std::uint32_t sign;
  std::uint32_t minus;
};

// Sixteen digits' values, the first eight's and the last eight's.
struct halves {
  std::uint32_t high;
  std::uint32_t low;
};

RECECHO_TARGET(RECECHO_ISA_SSE2) inline std::uint32_t digit_bits(__m128i v) {
  const vector_tables& t = constants();
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_load_si128(at16(t.plus70))),
                     _mm_load_si128(at16(t.above117)))));
}

// The masks of a window whose white space is given.
RECECHO_TARGET(RECECHO_ISA_SSE2)
inline window_masks masks_with(std::uint32_t space, __m128i v) {
  const vector_tables& t = constants();
  if constexpr (sizeof(void*) < 8) return {space, digit_bits(v), 0, 0};
  const auto minus = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_load_si128(at16(t.minus)))));
  const auto plus = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_load_si128(at16(t.plus)))));
  return {space, digit_bits(v), minus | plus, minus};
}

// Eight values of 0 to 99, each two digits of sixteen: fours, then eights.
RECECHO_TARGET(RECECHO_ISA_SSE2) inline halves join_pairs(__m128i pairs) {
  const vector_tables& t = constants();
  __m128i x = _mm_madd_epi16(pairs, _mm_load_si128(at16(t.hundred_one)));
  x = _mm_packs_epi32(x, x);  // 0 to 9999: no saturation
  x = _mm_madd_epi16(x, _mm_load_si128(at16(t.myriad_one)));
  return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)),
          static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)))};
}

// The len digits ending s bytes into the 16 at q, as their values at the
// end of 16 bytes with zeros before them, then as two numbers.
RECECHO_TARGET(RECECHO_ISA_SSSE3)
inline halves digits_by_shuffle(const char* q, unsigned s, unsigned len) {
  const vector_tables& t = constants();
  const __m128i moved = _mm_shuffle_epi8(_mm_loadu_si128(at16(q)),
                                         _mm_loadu_si128(at16(t.align + s)));
  const __m128i values =
      _mm_and_si128(_mm_sub_epi8(moved, _mm_load_si128(at16(t.zero))),
                    _mm_loadu_si128(at16(t.tail + len)));
  return join_pairs(_mm_maddubs_epi16(values, _mm_load_si128(at16(t.ten_one))));
}

// A window of 16 bytes, white space by a shuffle.
struct ssse3 {
  static const char* second_window(const char* p, const char* e, unsigned at,
                                   signed char& c, std::int32_t& i);
  static constexpr int size = 16;
  static constexpr std::uint32_t all = 0xffff;
  RECECHO_TARGET(RECECHO_ISA_SSSE3)
  static window_masks classify(const char* p, [[maybe_unused]] const char* e) {
    assert(e - p >= size);
    const __m128i v = _mm_loadu_si128(at16(p));
    const __m128i space =
        _mm_shuffle_epi8(_mm_load_si128(at16(constants().space)), v);
    return masks_with(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(space, v))),
        v);
  }
  RECECHO_TARGET(RECECHO_ISA_SSSE3)
  static halves digits(const char* p, [[maybe_unused]] const char* e,
                       unsigned end, unsigned len) {
    assert(e - p >= size);
    return digits_by_shuffle(p, end, len);
  }
};

// A window of 16 bytes with SSE2 alone: white space by comparisons, the
// digits moved into place by shifts.
struct sse2 {
  static const char* second_window(const char* p, const char* e, unsigned at,
                                   signed char& c, std::int32_t& i);
  static constexpr int size = 16;
  static constexpr std::uint32_t all = 0xffff;
  RECECHO_TARGET(RECECHO_ISA_SSE2)
  static window_masks classify(const char* p, [[maybe_unused]] const char* e) {
    assert(e - p >= size);
    const __m128i v = _mm_loadu_si128(at16(p));
    return masks_with(
        static_cast<std::uint32_t>(_mm_movemask_epi8(white_space_sse2(v))), v);
  }
  RECECHO_TARGET(RECECHO_ISA_SSE2)
  static halves digits(const char* p, [[maybe_unused]] const char* e,
                       unsigned end, unsigned len) {
    assert(e - p >= size);
    // The 16 bytes moved up by n bits as one 128-bit number, from shifts
    // of the two halves: a count of 64 or more, or one below 0 (which
    // reads as a large one), gives 0.
    const __m128i v = _mm_loadu_si128(at16(p));
    const __m128i low_up = _mm_slli_si128(v, 8);
    const int n = 8 * (16 - static_cast<int>(end));
    const __m128i moved = _mm_or_si128(
        _mm_or_si128(_mm_sll_epi64(v, _mm_cvtsi32_si128(n)),
                     _mm_srl_epi64(low_up, _mm_cvtsi32_si128(64 - n))),
        _mm_sll_epi64(low_up, _mm_cvtsi32_si128(n - 64)));
    const vector_tables& t = constants();
    const __m128i values =
        _mm_and_si128(_mm_sub_epi8(moved, _mm_load_si128(at16(t.zero))),
                      _mm_loadu_si128(at16(t.tail + len)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ten_one = _mm_load_si128(at16(t.ten_one16));
    return join_pairs(_mm_packs_epi32(
        _mm_madd_epi16(_mm_unpacklo_epi8(values, zero), ten_one),
        _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), ten_one)));
  }
};

// Where the number after a window's character lies, from the window's
// masks m and the bits of its bytes that are not white space after the
// character's (not 0): where its digits end, how many there are and its
// sign. False where the window does not hold them all.
struct number_place {
  unsigned end;
  unsigned len;
  bool negative;
  bool plus;
};
template <class V>
RECECHO_ALWAYS_INLINE inline bool place_number(const char* p,
                                               const window_masks& m,
                                               std::uint32_t after,
                                               number_place& n) {
  if constexpr (sizeof(void*) >= 8) {
    static_cast<void>(p);
    // Where the digits end is found from the masks alone, with no byte
    // read and no count taken on the way: that is the chain of dependent
    // steps from one record's start to the next. The bit of the byte after
    // the character, then that of the number's first digit, past a sign;
    // adding it to the digits carries through their run to the bit after
    // it (the same bit where there is no digit there, bit 16 past the
    // window). In "a -42 ", lead is bit 2, the sign; first is bit 3; the
    // digits, bits 3 and 4, plus bit 3 give bit 5: the digits end at 5.
    const std::uint32_t lead = after & (0u - after);
    const std::uint32_t first = lead + (lead & m.sign);
    const std::uint32_t stop = (m.digit + first) & ~m.digit;
    if (stop > V::all) return false;
    n.end = static_cast<unsigned>(bits::low_bit(stop));
    n.len = n.end - static_cast<unsigned>(bits::low_bit(first));
    n.negative = (lead & m.minus) != 0;
    n.plus = (lead & m.sign & ~m.minus) != 0;
  } else {
    // Short of registers, a 32-bit machine does better reading the byte
    // after the character than keeping masks of signs.
    const auto num = static_cast<unsigned>(bits::low_bit(after));
    const auto lead = static_cast<unsigned char>(p[num]);
    n.negative = lead == '-';
    n.plus = lead == '+';
    const unsigned sign = static_cast<unsigned>(n.negative | n.plus);
    // Bits of the bytes from the first digit on that end the digits.
    const std::uint32_t stops = (~m.digit & V::all) >> (num + sign);
    if (stops == 0) return false;
    n.len = static_cast<unsigned>(bits::low_bit(stops));
    n.end = num + sign + n.len;
  }
  return true;
}

// The magnitude of one to ten digits' values, into m; false where it is
// out of range for the sign. The high half holds two digits at most. By a
// 64-bit sum where the machine adds in 64 bits.
inline bool magnitude_of(halves d, bool negative, std::uint32_t& m) {
  const std::uint32_t limit = largest_magnitude(negative);
  if (sizeof(void*) >= 8) {
    const std::uint64_t sum = std::uint64_t{d.high} * 100000000u + d.low;
    if (sum > limit) return false;
    m = static_cast<std::uint32_t>(sum);
  } else {
    m = d.high * 100000000u + d.low;
    if (d.high > 21 || m > limit) return false;
  }
  return true;
}

// The record in the window at p, which must have V::size + 10 bytes: the
// number then starts within the window and has 11 bytes from there, as
// the byte-at-a-time path asks. Whether the window settles the record,
// good or not: end is then where a good one ends, or null, with the
// fields set for a good one. Where it does not (all white space, or a
// record that goes on past the window), at is where it found the
// character, 0 for none. Out-parameters, not a result: a 32-bit machine
// then keeps the scan's values in registers.
template <class V, class Out>
RECECHO_ALWAYS_INLINE inline bool in_window(const char* p, const char* e,
                                            const char*& end, unsigned& at,
                                            Out&& out) {
  assert(e - p >= V::size + 10);
  const window_masks m = V::classify(p, e);
  const std::uint32_t graphs = ~m.space & V::all;
  const std::uint32_t after = graphs & (graphs - 1);
  if (after == 0) {  // no byte after the character
    at = graphs == 0 ? 0 : static_cast<unsigned>(bits::low_bit(graphs));
    return false;
  }
  at = static_cast<unsigned>(bits::low_bit(graphs));
  number_place n;
  if (!place_number<V>(p, m, after, n)) return false;
  end = nullptr;
  if (n.len - 1 >= 10) return true;  // none, or eleven or more
  std::uint32_t magnitude;
  if (!magnitude_of(V::digits(p, e, n.end, n.len), n.negative, magnitude)) {
    return true;
  }
  put(out, p[at], n.negative, magnitude);
  end = p + n.end;
  return true;
}

// The record at p by a window there and, where that one does not hold it,
// a second past a long run of white space or at the character; anything
// else byte by byte.
template <class V>
RECECHO_ALWAYS_INLINE inline const char* scan_by_window(const char* p,
                                                        const char* e,
                                                        signed char& c,
                                                        std::int32_t& i) {
  assert(p <= e);
  const char* end;
  unsigned at = 0;
  if (e - p >= V::size + 10 && in_window<V>(p, e, end, at, field_refs{c, i})) {
    return end;
  }
  return into_locals(
      [p, e, at](signed char& ch, std::int32_t& number) {
        return V::second_window(p, e, at, ch, number);
      },
      c, i);
}

// What the first window did not hold: at is where that window found the
// character, 0 where it found none or was not taken.
template <class V>
RECECHO_ALWAYS_INLINE inline const char* scan_past_window(const char* p,
                                                          const char* e,
                                                          unsigned at,
                                                          signed char& c,
                                                          std::int32_t& i) {
  if (e - p >= V::size + 10) {
    if (at == 0) {
      // A long run of white space, or one after the character.
      if (!space_at(p)) return scan_record_bytewise(p, e, c, i);
      p = skip_white_space(p, e);
    } else {
      p += at;
    }
    const char* end;
    if (e - p >= V::size + 10 &&
        in_window<V>(p, e, end, at, field_refs{c, i})) {
      return end;
    }
  }
  return scan_record_bytewise(p, e, c, i);
}

// Whether the number of len digits, 1 to 10 of them, the first of the 16
// bytes digits, is beyond the largest magnitude for its sign: compared as
// text with the limit for its length, with no branch on the length. The
// first byte that differs from the limit's is above it if no byte before
// it is below: a bit of above under the lowest of below (or with below
// 0). The limit's bytes past its digits are above none.
RECECHO_TARGET(RECECHO_ISA_SSE2)
inline bool beyond_limit(__m128i digits, bool negative, unsigned len) {
  assert(len >= 1 && len <= 10);
  const __m128i limit = _mm_load_si128(
      at16(constants().limits + std::size_t{32} * len + (negative ? 16 : 0)));
  const auto above = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(digits, limit)));
  const auto below = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(limit, digits)));
  return (above & (below - 1)) != 0;
}

// The line of a record whose number's text is not its digits (a leading
// zero, a plus sign, "-0"), from its number, at q before limit: out of the
// usual line's way, and given all by value, so that the usual line keeps
// its own in registers. Gives the line's end, or null where the number is
// out of range.
RECECHO_TARGET(RECECHO_ISA_SSSE3)
RECECHO_NOINLINE inline char* number_line(const char* p, const char* e,
                                          unsigned at, number_place n, char* q,
                                          const char* limit) {
  std::uint32_t m;
  if (!magnitude_of(ssse3::digits(p, e, n.end, n.len), n.negative, m)) {
    return nullptr;
  }
  return line_writer::line(q, limit, static_cast<signed char>(p[at]),
                           n.negative && m != 0, m);
}

// The runs' scan by SSSE3 windows: the record at p, and where it is good
// its line written at q, which must have room bytes before limit, and q
// moved past it; gives where the record ends, or null, with q where it
// was. Where the number's text is the digits read, the line is written
// from them as the window holds them, with no number made of them.
struct ssse3_lines {
  static constexpr int room =
      line_writer::digits_line_room > line_writer::line_room
          ? line_writer::digits_line_room
          : line_writer::line_room;

  // The record in the window at p, as in_window takes it, and its line.
  RECECHO_TARGET(RECECHO_ISA_SSSE3)
  RECECHO_ALWAYS_INLINE static bool in_window(const char* p, const char* e,
                                              const char*& end, unsigned& at,
                                              char*& q, const char* limit) {
    assert(e - p >= ssse3::size + 10);
    const window_masks m = ssse3::classify(p, e);
    const std::uint32_t graphs = ~m.space & ssse3::all;
    const std::uint32_t after = graphs & (graphs - 1);
    // The good record's path laid out straight: the compiler's guess at
    // these two branches otherwise turns with unrelated changes.
    if (RECECHO_UNLIKELY(after == 0)) {  // no byte after the character
      at = graphs == 0 ? 0 : static_cast<unsigned>(bits::low_bit(graphs));
      return false;
    }
    at = static_cast<unsigned>(bits::low_bit(graphs));
    number_place n;
    if (!place_number<ssse3>(p, m, after, n)) return false;
    end = nullptr;
    if (n.len - 1 >= 10) return true;  // none, or eleven or more
    const unsigned start = n.end - n.len;
    if (RECECHO_UNLIKELY(n.plus ||
                         (p[start] == '0' && (n.len > 1 || n.negative)))) {
      char* const line_end = number_line(p, e, at, n, q, limit);
      if (line_end == nullptr) return true;
      q = line_end;
    } else {
      const __m128i digits =
          _mm_shuffle_epi8(_mm_loadu_si128(at16(p)),
                           _mm_loadu_si128(at16(constants().down + start)));
      if (RECECHO_UNLIKELY(beyond_limit(digits, n.negative, n.len))) {
        return true;
      }
      q = line_writer::digits_line(q, limit, static_cast<signed char>(p[at]),
                                   n.negative, n.len, digits);
    }
    end = p + n.end;
    return true;
  }

  // Not forced inline: the run's hooked copy for the tests, built for no
  // set, calls it. A window at p, then one at the character where the
  // first found it but not all of the record, as scan_past_window takes
  // them; anything else as the scan takes it.
  RECECHO_TARGET(RECECHO_ISA_SSSE3)
  static const char* take(const char* p, const char* e, char*& q,
                          const char* limit) {
    assert(p <= e && limit - q >= room);
    const char* end;
    unsigned at = 0;
    if (e - p >= ssse3::size + 10) {
      if (in_window(p, e, end, at, q, limit)) return end;
      if (at != 0 && e - (p + at) >= ssse3::size + 10) {
        unsigned second = 0;
        if (in_window(p + at, e, end, second, q, limit)) return end;
      }
    }
    signed char c;
    std::int32_t i;
    end = ssse3::second_window(p, e, at, c, i);
    if (end != nullptr) {
      // The sign taken apart by arithmetic: a branch on it, which may come
      // at random, would be missed half the time. The magnitude as Bit
      // Twiddling Hacks' "Compute the integer absolute value (abs) without
      // branching" takes it.
      const auto u = static_cast<std::uint32_t>(i);
      const std::uint32_t flip = 0u - (u >> 31);
      q = line_writer::line(q, limit, c, flip != 0, (u ^ flip) - flip);
    }
    return end;
  }
};

}  // namespace record_scan_x86

#endif
#endif
