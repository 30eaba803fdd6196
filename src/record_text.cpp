#include "record_text.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

#include "compiler.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"
#include "record_scan.h"
#include "space_search.h"
#include "word.h"

namespace {

// Decimal digits of m. For each bit length, 2^32 times the fewest digits
// its numbers have, less the power of ten at which they gain one more (if
// one lies in that length): adding m carries into the count just there.
inline int digit_count(std::uint32_t m) {
  static constexpr std::uint64_t steps[] = {
      4294967296,  8589934582,  8589934582,  8589934582,  12884901788,
      12884901788, 12884901788, 17179868184, 17179868184, 17179868184,
      21474826480, 21474826480, 21474826480, 21474826480, 25769703776,
      25769703776, 25769703776, 30063771072, 30063771072, 30063771072,
      34349738368, 34349738368, 34349738368, 34349738368, 38554705664,
      38554705664, 38554705664, 41949672960, 41949672960, 41949672960,
      42949672960, 42949672960};
  return static_cast<int>((m + steps[rececho_top_bit(m | 1)]) >> 32);
}

// Bytes of the record's text.
inline int text_size(std::int32_t i) {
  auto m = static_cast<std::uint32_t>(i);
  if (i < 0) m = 0u - m;
  return 3 + (i < 0 ? 1 : 0) + digit_count(m);
}

// The record's text, exactly its size bytes at to.
void text_form(signed char c, std::int32_t i, char* to, int size) {
  static const char digit_pairs[] =
      "0001020304050607080910111213141516171819"
      "2021222324252627282930313233343536373839"
      "4041424344454647484950515253545556575859"
      "6061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const auto pair = [](std::uint32_t v) {
    return digit_pairs + std::size_t{v} * 2;
  };
  char* const p = to + size;
  auto m = static_cast<std::uint32_t>(i);
  if (i < 0) m = 0u - m;
  if (sizeof(void*) >= 8 && m >= 10000) {
    // Five digits or more, so that the text has eight bytes at least: the
    // last eight digits in one store, leading zeros and all, and the first
    // two before them; then the prefix over the leading zeros.
    const std::uint32_t top = m / 100000000;
    word::store(p - 8, word::text(m - top * 100000000));
    if (top != 0) std::memcpy(p - 10, pair(top), 2);
    to[0] = static_cast<char>(c);
    to[1] = ' ';
    to[2] = ' ';
    const auto minus = static_cast<char>(-static_cast<int>(i < 0));
    to[3] = static_cast<char>(to[3] ^ ((to[3] ^ '-') & minus));
    return;
  }
  to[0] = static_cast<char>(c);
  to[1] = ' ';
  to[2] = ' ';
  // Where a positive number's first digit goes: that digit is written over
  // it, with no branch on the sign.
  to[3] = '-';
  char* q = p;
  // Four digits a step, then the last one to four.
  while (m >= 10000) {
    const std::uint32_t d = m / 10000;
    const std::uint32_t r = m - d * 10000;
    const std::uint32_t hi = r * 5243 >> 19;  // r / 100, for r < 43699
    q -= 4;
    std::memcpy(q, pair(hi), 2);
    std::memcpy(q + 2, pair(r - hi * 100), 2);
    m = d;
  }
  if (m >= 100) {
    const std::uint32_t hi = m * 5243 >> 19;
    q -= 2;
    std::memcpy(q, pair(m - hi * 100), 2);
    m = hi;
  }
  if (m >= 10) {
    std::memcpy(q - 2, pair(m), 2);
  } else {
    q[-1] = static_cast<char>('0' + m);
  }
}

// The standard extraction, for whatever the fast path does not read.
std::istream& read_standard(std::istream& in, signed char& c, std::int32_t& i) {
  fill_classic_cache();
  return in >> c >> i;
}

// A record after white space that runs to the end of the bytes read: the
// run skipped here, across refills, where the standard extraction would go
// a byte at a time; the standard extraction takes over from where the run
// has been skipped to for anything else. Out of the usual record's way.
RECECHO_COLD std::istream& read_across_refills(std::istream& in,
                                               input_buffer& b, signed char& c,
                                               std::int32_t& i) {
  while (skip_white_space(b.next(), b.end()) == b.end()) {
    b.move_to(b.end());
    if (!b.refill()) break;
    signed char ch;
    std::int32_t number;
    if (const char* const end = scan_record(b.next(), b.end(), ch, number)) {
      b.move_to(end);
      c = ch;
      i = number;
      return in;
    }
  }
  return read_standard(in, c, i);
}

}  // namespace

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i) {
  std::ios& s = in;
  if (input_buffer* const b = own_buffer<input_buffer>(s.rdbuf())) {
    if (plain_input(s)) {
      // Into locals first: a store through the record's character could
      // be a store to anything, after which the buffer must be read again.
      signed char ch;
      std::int32_t number;
      if (const char* const end =
              scan_record(b->next(), b->end(), ch, number)) {
        b->move_to(end);
        c = ch;
        i = number;
        return in;
      }
      return read_across_refills(in, *b, c, i);
    }
  }
  return read_standard(in, c, i);
}

std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i) {
  std::ios& s = out;
  if (output_buffer* const b = own_buffer<output_buffer>(s.rdbuf())) {
    if (plain_decimal(s)) {
      const int size = text_size(i);
      if (b->room() >= static_cast<std::size_t>(size)) {
        // The integer's insertion asks for the fill, whether it pads or not.
        s.fill();
        text_form(c, i, b->next(), size);
        b->produce(size);
        return out;
      }
    }
  }
  fill_classic_cache();
  return out << c << "  " << i;
}
