#include "record_scan.h"

#include <cassert>

#include "compiler.h"
#include "white_space.h"
#include "word.h"

#if RECECHO_SSE2
#include <emmintrin.h>
#endif

namespace {

inline bool space_at(const char* p) {
  return is_space(static_cast<unsigned char>(*p));
}

inline unsigned digit_at(const char* p) {
  return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
}

// Adds the digits at p, up to Left of them, to m; returns how many there
// were. Written out in full, with no count to keep.
template <int Left>
inline int leading_digits(const char* p, std::uint32_t& m) {
  const unsigned d = digit_at(p);
  if (d > 9) return 0;
  m = m * 10 + d;
  if constexpr (Left == 1) {
    return 1;
  } else {
    return 1 + leading_digits<Left - 1>(p + 1, m);
  }
}

// The fields of a good record from its parts; the magnitude is at most
// 2^31 for a negative number, 2^31 - 1 otherwise.
inline void set_fields(char ch, bool negative, std::uint32_t magnitude,
                       signed char& c, std::int32_t& i) {
  const std::uint32_t minus = 0u - static_cast<std::uint32_t>(negative);
  c = static_cast<signed char>(ch);
  i = static_cast<std::int32_t>((magnitude ^ minus) - minus);
}

// Whether the ten-digit magnitude is out of range for its sign.
inline bool too_large(std::uint64_t magnitude, bool negative) {
  return magnitude > 2147483647u + static_cast<unsigned>(negative);
}

// The number's digits at p, which must have 11 bytes ahead of it, a byte
// at a time, and the record's fields from them: where the digits end, or
// null for none or too many or out of range. Ten digits and the byte after
// them lie in the area, so the digits need no bound but their count. Nine
// fit in 32 bits; a tenth is checked against the bound.
inline const char* digits_bytewise(const char* p,
                                   [[maybe_unused]] const char* e, char ch,
                                   bool negative, signed char& c,
                                   std::int32_t& i) {
  assert(e - p >= 11);
  std::uint32_t m = 0;
  const int n = leading_digits<9>(p, m);
  if (n == 0) return nullptr;
  p += n;
  unsigned d;
  std::uint64_t mag = m;
  if (n == 9 && (d = digit_at(p)) <= 9) {
    mag = mag * 10 + d;
    if (digit_at(++p) <= 9 || too_large(mag, negative)) return nullptr;
  }
  set_fields(ch, negative, static_cast<std::uint32_t>(mag), c, i);
  return p;
}

}  // namespace

const char* skip_white_space_by_word(const char* p, const char* e) {
  assert(p <= e);
  while (e - p >= 8) {
    const word::u64 other = ~word::spaces(word::load(p)) & word::high;
    if (other != 0) return p + word::first(other);
    p += 8;
  }
  while (p != e && space_at(p)) ++p;
  return p;
}

#if RECECHO_SSE2
namespace {

// 0xff in each of the 16 bytes at p that is white space.
RECECHO_SSE2_TARGET inline __m128i spaces_at(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_sub_epi8(v, _mm_set1_epi8('\t'));  // tab..CR
  const __m128i in_range = _mm_cmpeq_epi8(
      _mm_min_epu8(control, _mm_set1_epi8('\r' - '\t')), control);
  return _mm_or_si128(in_range, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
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

}  // namespace
#endif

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

const char* scan_record_bytewise(const char* p, const char* e, signed char& c,
                                 std::int32_t& i) {
  assert(p <= e);
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const char ch = *p++;
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (e - p < 11) return nullptr;
  return digits_bytewise(p, e, ch, negative, c, i);
}

// White space by table, the common one or two bytes with no branch; digits
// eight at a time by masks. The record must leave 32 bytes from its start
// (after any long run of white space); otherwise it goes byte by byte.
const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i) {
  assert(p <= e);
  const char* const start = p;
  using namespace word;
  if (e - start < 32) return scan_record_bytewise(start, e, c, i);
  p += static_cast<int>(space_at(p));
  p += static_cast<int>(space_at(p));
  if (space_at(p)) {
    p = skip_white_space(p, e);
    if (e - p < 32) return scan_record_bytewise(p, e, c, i);
  }
  // Two bytes of white space at most since the 32, or a long run and the
  // 32 checked again: the character, two more and the sign lie within.
  assert(e - p >= 30);
  const char ch = *p++;
  p += static_cast<int>(space_at(p));
  p += static_cast<int>(space_at(p));
  if (space_at(p)) return scan_record_bytewise(start, e, c, i);
  const auto lead = static_cast<unsigned char>(*p);
  const bool negative = lead == '-';
  p += static_cast<int>(negative | (lead == '+'));
  // At most 7 bytes taken since the 32: the number has 11 ahead of it.
  assert(e - p >= 11);
  if (sizeof(void*) < 8) {
    // 64-bit words cost more than they save on a 32-bit machine.
    return digits_bytewise(p, e, ch, negative, c, i);
  }
  const u64 w = load(p);
  const u64 other = ~digits(w) & high;
  const u64 values = w - ones * '0';  // no borrow out of a digit
  if (other != 0) {
    const int n = first(other);
    if (n == 0) return nullptr;
    // The digits' values moved up to the top: the bytes shifted in are the
    // eight-digit number's leading zeros.
    set_fields(ch, negative, number(values << (64 - 8 * n)), c, i);
    return p + n;
  }
  std::uint64_t mag = number(values);
  p += 8;
  assert(e - p >= 3);  // two more digits at most, and the byte after them
  unsigned d = digit_at(p);
  if (d <= 9) {
    mag = mag * 10 + d;
    if ((d = digit_at(++p)) <= 9) {
      mag = mag * 10 + d;
      if (digit_at(++p) <= 9 || too_large(mag, negative)) return nullptr;
    }
  }
  set_fields(ch, negative, static_cast<std::uint32_t>(mag), c, i);
  return p;
}
