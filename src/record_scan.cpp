#include "record_scan.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "compiler.h"
#include "space_search.h"
#include "white_space.h"
#include "word.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>
#elif RECECHO_SSE2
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
  c = static_cast<signed char>(ch);
  // Negated by arithmetic, not a branch on a sign that may come at random.
  const std::uint32_t flip = 0u - static_cast<std::uint32_t>(negative);
  i = static_cast<std::int32_t>((magnitude ^ flip) - flip);
}

// A scan called out of line with fields of its own, copied to c and i
// when it succeeds: a caller that takes another scan inline can then keep
// the fields in registers instead of memory. On a 32-bit machine, short
// of registers, that costs more than it saves, and the fields are passed.
template <class Scan>
inline const char* into_locals(Scan scan, signed char& c, std::int32_t& i) {
  if constexpr (sizeof(void*) < 8) {
    return scan(c, i);
  } else {
    signed char ch;
    std::int32_t number;
    const char* const end = scan(ch, number);
    if (end != nullptr) {
      c = ch;
      i = number;
    }
    return end;
  }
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

namespace {

// White space by table, the common one or two bytes with no branch; digits
// eight at a time by masks. The record must leave 32 bytes from its start
// (after any long run of white space); otherwise it goes byte by byte.
RECECHO_REGISTER_ARGS const char* scan_record_plain(const char* p,
                                                    const char* e,
                                                    signed char& c,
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
  // At most 6 bytes taken since the 32: the number has 11 ahead of it.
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

bool always() { return true; }
bool never(const char*, const char*) { return false; }

}  // namespace

#if RECECHO_X86_VECTORS
namespace {

// The vector steps' tables.
struct alignas(16) vector_tables {
  // The white-space byte with the low four bits k, at k, where there is one
  // ('\t' to '\r', and ' ' at 0): a byte looks up its own value only if
  // it is white space (a byte with its high bit set looks up 0).
  std::uint8_t space[16];
  // Loaded at +s, for s from 1 to 16: the shuffle that moves the first s
  // bytes of 16 to the end, zeros before them.
  std::int8_t align[32];
  // Loaded at +n, for n up to 16: 0xff in the last n bytes of 16.
  std::uint8_t tail[32];
  // Digits and control white space by a signed compare after an addition:
  // adding 70 takes '0' to '9', and no other byte, above 117; adding 114
  // takes '\t' to '\r', and no other byte, above 122.
  std::int8_t plus70[16];
  std::int8_t above117[16];
  std::int8_t plus114[16];
  std::int8_t above122[16];
  std::int8_t blank[16];
  std::int8_t zero[16];
  std::int8_t minus[16];
  std::int8_t plus[16];
  // The factors that join neighbours: digits, pairs, fours.
  std::int8_t ten_one[16];
  std::int16_t ten_one16[8];
  std::int16_t hundred_one[8];
  std::int16_t myriad_one[8];
};

constexpr vector_tables make_vector_tables() {
  vector_tables t{};
  for (const char b : {' ', '\t', '\n', '\v', '\f', '\r'}) {
    const auto u = static_cast<std::uint8_t>(b);
    t.space[u & 15] = u;
  }
  for (int k = 0; k < 32; ++k) {
    t.align[k] = static_cast<std::int8_t>(k - 16);  // negative: a zero byte
    t.tail[k] = k < 16 ? 0 : 0xff;
  }
  for (int k = 0; k < 16; ++k) {
    t.plus70[k] = 70;
    t.above117[k] = 117;
    t.plus114[k] = 114;
    t.above122[k] = 122;
    t.blank[k] = ' ';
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

RECECHO_TARGET("sse2") inline std::uint32_t digit_bits(__m128i v) {
  const vector_tables& t = constants();
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_load_si128(at16(t.plus70))),
                     _mm_load_si128(at16(t.above117)))));
}

// The masks of a window whose white space is given.
RECECHO_TARGET("sse2")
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
RECECHO_TARGET("sse2") inline halves join_pairs(__m128i pairs) {
  const vector_tables& t = constants();
  __m128i x = _mm_madd_epi16(pairs, _mm_load_si128(at16(t.hundred_one)));
  x = _mm_packs_epi32(x, x);  // 0 to 9999: no saturation
  x = _mm_madd_epi16(x, _mm_load_si128(at16(t.myriad_one)));
  return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)),
          static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)))};
}

// The len digits ending s bytes into the 16 at q, as their values at the
// end of 16 bytes with zeros before them, then as two numbers.
RECECHO_TARGET("ssse3")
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
  RECECHO_TARGET("ssse3")
  static window_masks classify(const char* p, [[maybe_unused]] const char* e) {
    assert(e - p >= size);
    const __m128i v = _mm_loadu_si128(at16(p));
    const __m128i space =
        _mm_shuffle_epi8(_mm_load_si128(at16(constants().space)), v);
    return masks_with(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(space, v))),
        v);
  }
  RECECHO_TARGET("ssse3")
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
  RECECHO_TARGET("sse2")
  static window_masks classify(const char* p, [[maybe_unused]] const char* e) {
    assert(e - p >= size);
    const vector_tables& t = constants();
    const __m128i v = _mm_loadu_si128(at16(p));
    const __m128i space = _mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_load_si128(at16(t.blank))),
        _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_load_si128(at16(t.plus114))),
                       _mm_load_si128(at16(t.above122))));
    return masks_with(static_cast<std::uint32_t>(_mm_movemask_epi8(space)), v);
  }
  RECECHO_TARGET("sse2")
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

// The record in the window at p, which must have V::size + 10 bytes: the
// number then starts within the window and has 11 bytes from there, as
// the byte-at-a-time path asks. True, with end set (null for a record
// that is not good) and the fields if it is good, where the window holds
// the record; false where it does not (all white space, or a record that
// goes on past the window), with at set to the character if there is one.
// Written once in plain code and inlined into each instruction set's own
// functions.
template <class V>
RECECHO_ALWAYS_INLINE inline bool in_window(const char* p, const char* e,
                                            const char*& end, unsigned& at,
                                            signed char& c, std::int32_t& i) {
  assert(e - p >= V::size + 10);
  const window_masks m = V::classify(p, e);
  const std::uint32_t marks = ~m.space & V::all;
  const std::uint32_t after = marks & (marks - 1);
  if (after == 0) {  // no byte after the character
    at = marks == 0 ? 0 : static_cast<unsigned>(rececho_low_bit(marks));
    return false;
  }
  at = static_cast<unsigned>(rececho_low_bit(marks));
  unsigned digits_end;
  unsigned len;
  bool negative;
  if constexpr (sizeof(void*) >= 8) {
    // Where the digits end is found from the masks alone, with no byte
    // read and no count taken on the way: that is the chain of dependent
    // steps from one record's start to the next. The bit of the byte after
    // the character, then that of the number's first digit, past a sign;
    // adding it to the digits carries through their run to the bit after
    // it (the same bit where there is no digit there, bit 16 past the
    // window).
    const std::uint32_t lead = after & (0u - after);
    const std::uint32_t first = lead + (lead & m.sign);
    const std::uint32_t stop = (m.digit + first) & ~m.digit;
    if (stop > V::all) return false;
    digits_end = static_cast<unsigned>(rececho_low_bit(stop));
    len = digits_end - static_cast<unsigned>(rececho_low_bit(first));
    negative = (lead & m.minus) != 0;
  } else {
    // Short of registers, a 32-bit machine does better reading the byte
    // after the character than keeping masks of signs.
    const auto num = static_cast<unsigned>(rececho_low_bit(after));
    const auto lead = static_cast<unsigned char>(p[num]);
    negative = lead == '-';
    const unsigned sign = static_cast<unsigned>(negative | (lead == '+'));
    // Bits of the bytes from the first digit on that end the digits.
    const std::uint32_t stops = (~m.digit & V::all) >> (num + sign);
    if (stops == 0) return false;
    len = static_cast<unsigned>(rececho_low_bit(stops));
    digits_end = num + sign + len;
  }
  end = nullptr;
  if (len - 1 >= 10) return true;  // none, or eleven or more
  const halves d = V::digits(p, e, digits_end, len);
  // Ten digits at most: the high half holds two. Out of range for the
  // sign, by a 64-bit sum where the machine adds in 64 bits.
  const std::uint32_t limit = 2147483647u + static_cast<unsigned>(negative);
  std::uint32_t magnitude;
  if (sizeof(void*) >= 8) {
    const std::uint64_t sum = std::uint64_t{d.high} * 100000000u + d.low;
    if (sum > limit) return true;
    magnitude = static_cast<std::uint32_t>(sum);
  } else {
    magnitude = d.high * 100000000u + d.low;
    if (d.high > 21 || magnitude > limit) return true;
  }
  set_fields(p[at], negative, magnitude, c, i);
  end = p + digits_end;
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
  if (e - p >= V::size + 10 && in_window<V>(p, e, end, at, c, i)) return end;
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
    if (e - p >= V::size + 10 && in_window<V>(p, e, end, at, c, i)) {
      return end;
    }
  }
  return scan_record_bytewise(p, e, c, i);
}

template <class V>
RECECHO_ALWAYS_INLINE inline bool first_window_settles(const char* p,
                                                       const char* e) {
  signed char c = 0;
  std::int32_t i = 0;
  const char* end;
  unsigned at;
  return e - p >= V::size + 10 && in_window<V>(p, e, end, at, c, i);
}

// Each set's functions: the scan, its second window, kept out of the
// first's way, and the question for the tests.
#define RECECHO_SCAN_FUNCTIONS(set)                                       \
  RECECHO_TARGET(#set)                                                    \
  RECECHO_NOINLINE const char* set::second_window(                        \
      const char* p, const char* e, unsigned at, signed char& c,          \
      std::int32_t& i) {                                                  \
    return scan_past_window<set>(p, e, at, c, i);                         \
  }                                                                       \
  RECECHO_TARGET(#set)                                                    \
  RECECHO_REGISTER_ARGS const char* scan_##set(                           \
      const char* p, const char* e, signed char& c, std::int32_t& i) {    \
    return scan_by_window<set>(p, e, c, i);                               \
  }                                                                       \
  RECECHO_TARGET(#set) bool settles_##set(const char* p, const char* e) { \
    return first_window_settles<set>(p, e);                               \
  }

RECECHO_SCAN_FUNCTIONS(ssse3)
RECECHO_SCAN_FUNCTIONS(sse2)
#undef RECECHO_SCAN_FUNCTIONS

bool has_sse2() {
#if RECECHO_SSE2 == 2
  return rececho_has_sse2();
#else
  return true;
#endif
}

}  // namespace
#endif

extern const scan_variant scan_variants[] = {
#if RECECHO_X86_VECTORS
    {"ssse3", rececho_has_ssse3, scan_ssse3, settles_ssse3},
    {"sse2", has_sse2, scan_sse2, settles_sse2},
#endif
    {"plain", always, scan_record_plain, never},
};
extern const std::size_t scan_variant_count =
    sizeof scan_variants / sizeof scan_variants[0];

const scan_variant& scan_variant_in_use() {
  static const scan_variant& in_use =
      *std::find_if(scan_variants, scan_variants + scan_variant_count,
                    [](const scan_variant& v) { return v.runs_here(); });
  return in_use;
}

namespace {

using scan_function = RECECHO_REGISTER_ARGS const char* (*)(const char*,
                                                            const char*,
                                                            signed char&,
                                                            std::int32_t&);

RECECHO_REGISTER_ARGS const char* scan_first(const char* p, const char* e,
                                             signed char& c, std::int32_t& i);

// The way chosen, set on the first record; until then, the choice. Set up
// before any code runs, so that a record read during another file's
// static initialisation finds it.
std::atomic<scan_function> chosen_scan{scan_first};

RECECHO_REGISTER_ARGS const char* scan_first(const char* p, const char* e,
                                             signed char& c, std::int32_t& i) {
  const scan_function f = scan_variant_in_use().scan;
  chosen_scan.store(f, std::memory_order_relaxed);
  return f(p, e, c, i);
}

}  // namespace

const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i) {
  const scan_function f = chosen_scan.load(std::memory_order_relaxed);
#if RECECHO_X86_VECTORS
  // Called by name, so that a caller built for SSSE3 can take it inline.
  if (f == scan_ssse3) return scan_ssse3(p, e, c, i);
#endif
  return into_locals(
      [f, p, e](signed char& ch, std::int32_t& number) {
        return f(p, e, ch, number);
      },
      c, i);
}
