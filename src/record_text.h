#ifndef RECECHO_RECORD_TEXT_H
#define RECECHO_RECORD_TEXT_H

#include <cstdint>
#include <iosfwd>

// The record's text form on a stream: the character, two spaces, the
// number in decimal. Each call gives exactly what the standard operators
// give (in >> c >> i; out << c << "  " << i): a fast path that stays
// inside the stream buffer's bytes when the stream is plain and the bytes
// are all there, and the standard extraction or insertion otherwise.

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i);
std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i);

// out << '\n', through the same plainness check as write_record.
std::ostream& write_line_end(std::ostream& out);

#endif
