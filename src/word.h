#ifndef RECECHO_WORD_H
#define RECECHO_WORD_H

#include <cstdint>
#include <cstring>

#include "bits.h"
#include "white_space.h"

// Eight bytes at a time in a 64-bit word, byte k of the text in bits 8k to
// 8k + 7 whatever the machine's byte order: a test of each byte at once,
// with no branch, where a loop would stop at a byte it cannot predict.
// Each test gives 0x80 in the bytes that pass and 0 in the others, exactly:
// no carry or borrow crosses from one byte into the next.
namespace word {

using u64 = std::uint64_t;
constexpr u64 ones = ~u64{0} / 255;
constexpr u64 high = ones * 0x80;
constexpr u64 low7 = ones * 0x7f;

inline u64 load(const char* p) {
  u64 w;
  std::memcpy(&w, p, sizeof w);
  return bits::little_endian(w);
}
inline void store(char* p, u64 w) {
  w = bits::little_endian(w);
  std::memcpy(p, &w, sizeof w);
}
// Bytes b with lo < b < hi, for hi <= 128: the "hasbetween" test of Sean
// Eron Anderson's Bit Twiddling Hacks ("Determine if a word has a byte
// between m and n"), which flags each such byte exactly. Of the text
// "7 a0", digits (between '0' - 1 and '9' + 1) gives 0x80000080: bytes 0
// and 3.
template <unsigned lo, unsigned hi>
constexpr u64 between(u64 w) {
  const u64 t = w & low7;
  return (ones * (127 + hi) - t) & ~w & (t + ones * (127 - lo)) & high;
}

// Bytes equal to b: Bit Twiddling Hacks' "Determine if a word has a byte
// equal to n", its zero-byte test in the form exact in every byte, on w
// with b xored out. Of "7 a0", equal<' '> gives 0x8000: byte 1.
template <unsigned b>
constexpr u64 equal(u64 w) {
  const u64 x = w ^ ones * b;
  return ~(((x & low7) + low7) | x) & high;
}

// White space of the classic locale.
constexpr u64 spaces(u64 w) {
  using namespace white_space;
  return between<first_control - 1, last_control + 1>(w) | equal<blank>(w);
}

constexpr u64 digits(u64 w) { return between<'0' - 1, '9' + 1>(w); }

// The index of the first byte flagged in m, which must not be 0.
inline int first(u64 m) { return bits::low_bit(m) >> 3; }

namespace check {
// Each byte in every lane, beside its neighbours in value, classed as the
// byte table classes it.
constexpr bool spaces_agree() {
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned k = 0; k < 8; ++k) {
      const u64 w =
          (u64{b} << (8 * k)) | (u64{(b + 1) & 255} << (8 * ((k + 1) & 7)));
      const bool flagged = (spaces(w) >> (8 * k + 7) & 1) != 0;
      if (flagged != white_space::is(b)) return false;
    }
  }
  return true;
}
static_assert(spaces_agree(), "the word's white-space mask disagrees");
// The examples above: "7 a0" as load reads it.
static_assert(digits(0x30612037) == 0x80000080 &&
                  equal<' '>(0x30612037) == 0x8000,
              "the word's tests disagree with their examples");
}  // namespace check

}  // namespace word

#endif
