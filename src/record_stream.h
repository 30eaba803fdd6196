#ifndef RECECHO_RECORD_STREAM_H
#define RECECHO_RECORD_STREAM_H

#include <cstdint>
#include <iosfwd>

// The record's text form on a stream: the character, two spaces, the
// number in decimal. Each call gives exactly what the standard operators
// give (in >> c >> i; out << c << "  " << i). On the program's own stream
// buffers, when the stream is plain and the bytes are all there, the text
// is read or written in the buffer directly; on any other stream, and in
// every other case, the standard extraction or insertion does it.

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i);
std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i);

#endif
