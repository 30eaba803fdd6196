#ifndef RECECHO_LINE_WRITER_H
#define RECECHO_LINE_WRITER_H

#include <cassert>
#include <cstdint>
#include <cstring>
#include <ios>

#include "bits.h"
#include "output_buffer.h"
#include "plain_stream.h"
#include "record_format.h"

// A record's line written in place in the program's own output buffer:
// its text, its line end, and the room each needs. The record's insertion,
// the echo loop's line end and the run of records all write through these,
// so that what they write is the same by construction.
namespace line_writer {

// Room for the longest text, and for a line end.
constexpr int text_room = max_text_size;
constexpr int end_room = 1;

// The text from the number's sign and magnitude, at to with text_room
// bytes; gives its end.
inline char* text(char* to, signed char c, bool negative, std::uint32_t m) {
  return text_end(c, negative, m, to);
}

inline char* line_end(char* to) {
  *to = '\n';
  return to + 1;
}

// Room for a line, text and line end.
constexpr int line_room = text_room + end_room;

// The whole line, at to, before limit; gives its end.
inline char* line(char* to, [[maybe_unused]] const char* limit, signed char c,
                  bool negative, std::uint32_t m) {
  assert(limit - to >= line_room);
  char* const end = line_end(text(to, c, negative, m));
  assert(end - to <= line_room);
  return end;
}

// A line whose number is written as the digits it was read from, where
// they are its text (no leading zero, no plus sign, not "-0"): the
// character, two spaces and a minus sign in one store, the number's len
// digits, the first of 16 bytes in digits, in one store over the sign
// where there is none, then the line end. Its widest store ends 20 bytes
// from to, past the line's end: the bytes after the line end are room
// still, for the next line.
constexpr int digits_store = 16;
constexpr int digits_line_room = 4 + digits_store;
template <class Block>
inline char* digits_line(char* to, [[maybe_unused]] const char* limit,
                         signed char c, bool negative, unsigned len,
                         const Block& digits) {
  static_assert(sizeof digits == digits_store, "the digits' store is 16 bytes");
  assert(len >= 1 && len <= 10);
  const std::uint32_t head =
      static_cast<std::uint32_t>(static_cast<unsigned char>(c)) |
      std::uint32_t{' '} << 8 | std::uint32_t{' '} << 16 |
      std::uint32_t{'-'} << 24;
  const std::uint32_t bytes = bits::little_endian(head);
  std::memcpy(to, &bytes, 4);
  char* const number = to + 3 + (negative ? 1 : 0);
  assert(limit - number >= digits_store);
  std::memcpy(number, &digits, digits_store);
  return line_end(number + len);
}

// The record's text written into b for out, if b has room for the
// longest; gives whether it did. As the integer's insertion does, it asks
// for out's fill first, whether it pads or not.
inline bool put_text(output_buffer& b, std::ios& out, signed char c,
                     bool negative, std::uint32_t m) {
  if (b.room() < static_cast<std::size_t>(text_room)) return false;
  out.fill();
  char* const to = b.next();
  b.produce(static_cast<int>(text(to, c, negative, m) - to));
  return true;
}

// The line end written into b for out, if it has room and out's state is
// good (its width then 0), with the fill as a character's insertion fixes
// it; gives whether it did.
inline bool put_line_end(output_buffer& b, std::ios& out) {
  if (out.rdstate() != std::ios_base::goodbit ||
      b.room() < static_cast<std::size_t>(end_room)) {
    return false;
  }
  fill_as_character_insertion(out);
  char* const to = b.next();
  b.produce(static_cast<int>(line_end(to) - to));
  return true;
}

}  // namespace line_writer

#endif
