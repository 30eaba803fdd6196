#ifndef RECECHO_DECIMAL_H
#define RECECHO_DECIMAL_H

#include <cstdint>
#include <cstring>

// Decimal text a word at a time: the record operators' number work, kept
// free of the data-dependent loops that cost a mispredicted branch per
// number.

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define RECECHO_WORD_DIGITS 1
#else
#define RECECHO_WORD_DIGITS 0
#endif

// How many of the 8 bytes at p are decimal digits before the first that is
// not, and (in value) the number those digits spell.
inline int leading_digits(const char* p, std::uint32_t& value) {
#if RECECHO_WORD_DIGITS
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t high = 0xf0f0f0f0f0f0f0f0u;
  constexpr std::uint64_t zeros = 0x3030303030303030u;
  // A digit is 0x30 to 0x39: its high nibble is 3, and adding 6 keeps it
  // so. A carry out of a byte only starts at a byte that is no digit.
  const std::uint64_t other =
      ((w & high) ^ zeros) | (((w + 0x0606060606060606u) & high) ^ zeros);
  const int n = other == 0 ? 8 : __builtin_ctzll(other) / 8;
  if (n == 0) {
    value = 0;
    return 0;
  }
  // The n digits, moved up so zeros lead them; the bytes after them, and
  // any borrow they made, fall off the top.
  std::uint64_t d = (w - zeros) << (8 * (8 - n));
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000ff000000ffu) * (100 + (1000000ull << 32))) +
       (((d >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32)))) >>
      32;
  value = static_cast<std::uint32_t>(d);
  return n;
#else
  int n = 0;
  value = 0;
  while (n < 8 && p[n] >= '0' && p[n] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(p[n] - '0');
    ++n;
  }
  return n;
#endif
}

// Number of decimal digits of m.
inline int digit_count(std::uint32_t m) {
  static const std::uint32_t powers[] = {
      1,      10,      100,      1000,      10000,
      100000, 1000000, 10000000, 100000000, 1000000000};
#if RECECHO_WORD_DIGITS
  // 1233 / 4096 is just over log10(2): a guess that is at most one short.
  const int guess = (32 - __builtin_clz(m | 1)) * 1233 >> 12;
  return guess + ((m | 1) >= powers[guess]);
#else
  int n = 1;
  while (n < 10 && m >= powers[n]) ++n;
  return n;
#endif
}

// Writes the decimal digits of m at to; returns their end.
inline char* write_digits(std::uint32_t m, char* to) {
  static const char pairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334"
      "3536373839404142434445464748495051525354555657585960616263646566676869"
      "707172737475767778798081828384858687888990919293949596979899";
  char* const end = to + digit_count(m);
  char* p = end;
  while (m >= 100) {
    const unsigned k = (m % 100) * 2;
    m /= 100;
    p -= 2;
    std::memcpy(p, pairs + k, 2);
  }
  if (m >= 10) {
    std::memcpy(p - 2, pairs + m * 2, 2);
  } else {
    p[-1] = static_cast<char>('0' + m);
  }
  return end;
}

#endif
