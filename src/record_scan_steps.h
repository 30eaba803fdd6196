#ifndef RECECHO_RECORD_SCAN_STEPS_H
#define RECECHO_RECORD_SCAN_STEPS_H

#include <cassert>
#include <cstdint>

#include "record_scan.h"
#include "white_space.h"

// The steps every implementation of the record scan shares.
namespace record_scan_steps {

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

// The largest magnitude of a number of the sign: 2^31 for a negative
// one, 2^31 - 1 otherwise. Ten digits can go past it, nine cannot.
constexpr std::uint32_t largest_magnitude(bool negative) {
  return 2147483647u + static_cast<unsigned>(negative);
}

// The fields of a good record from its parts; the magnitude is at most
// largest_magnitude(negative).
inline void set_fields(char ch, bool negative, std::uint32_t magnitude,
                       signed char& c, std::int32_t& i) {
  c = static_cast<signed char>(ch);
  // Negated by arithmetic, not a branch on a sign that may come at random:
  // Bit Twiddling Hacks' "Conditionally negate a value without branching".
  // Negative 5: flip is 0xffffffff, 5 ^ flip is 0xfffffffa, and that less
  // flip is 0xfffffffb, -5.
  const std::uint32_t flip = 0u - static_cast<std::uint32_t>(negative);
  i = static_cast<std::int32_t>((magnitude ^ flip) - flip);
}

// Where a scan puts a good record: into a record's fields.
struct field_refs {
  signed char& c;
  std::int32_t& i;
};
inline void put(const field_refs& f, char ch, bool negative,
                std::uint32_t magnitude) {
  set_fields(ch, negative, magnitude, f.c, f.i);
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

// The last Left of a number's ten digits at most, at p, which must have
// Left + 1 bytes ahead of it, added to the magnitude of the digits before
// them in mag: where the digits end, or null where an eleventh follows or
// ten are out of range for the sign.
template <int Left>
inline const char* last_digits(const char* p, std::uint64_t& mag,
                               bool negative) {
  const unsigned d = digit_at(p);
  if (d > 9) return p;
  mag = mag * 10 + d;
  ++p;
  if constexpr (Left == 1) {
    if (digit_at(p) <= 9 || mag > largest_magnitude(negative)) return nullptr;
    return p;
  } else {
    return last_digits<Left - 1>(p, mag, negative);
  }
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
  std::uint64_t mag = m;
  if (n == 9 && (p = last_digits<1>(p, mag, negative)) == nullptr) {
    return nullptr;
  }
  set_fields(ch, negative, static_cast<std::uint32_t>(mag), c, i);
  return p;
}

}  // namespace record_scan_steps

#endif
