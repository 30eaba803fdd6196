#include "record_stream.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "attributes.h"
#include "input_buffer.h"
#include "line_writer.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"
#include "record_scan.h"

namespace {

// The standard extraction, for whatever the fast path does not read.
std::istream& read_standard(std::istream& in, signed char& c, std::int32_t& i) {
  fill_classic_cache();
  return in >> c >> i;
}

// The record at the buffer's next bytes, read in place if it is all there
// and good. Into locals first: a store through the record's character
// could be a store to anything, after which the buffer must be read again.
inline bool read_in_place(input_buffer& b, signed char& c, std::int32_t& i) {
  signed char ch;
  std::int32_t number;
  const char* const end = scan_record(b.next(), b.end(), ch, number);
  if (end == nullptr) return false;
  b.move_to(end);
  c = ch;
  i = number;
  return true;
}

// Whether only white space is left of the bytes read: the history has
// found the last byte that is not, once for each refill, so this looks at
// no byte.
inline bool only_white_space_left(input_buffer& b) {
  return b.history().last_graph().at < b.position();
}

// A record after white space that runs to the end of the bytes read: the
// run skipped here, across refills, where the standard extraction would go
// a byte at a time; the standard extraction takes over from where the run
// has been skipped to for anything else. Out of the usual record's way.
RECECHO_COLD std::istream& read_across_refills(std::istream& in,
                                               input_buffer& b, signed char& c,
                                               std::int32_t& i) {
  while (only_white_space_left(b)) {
    b.move_to(b.end());
    if (!b.refill()) break;
    if (!only_white_space_left(b) && read_in_place(b, c, i)) return in;
  }
  return read_standard(in, c, i);
}

}  // namespace

std::istream& read_record(std::istream& in, signed char& c, std::int32_t& i) {
  std::ios& s = in;
  if (input_buffer* const b = own_buffer<input_buffer>(s.rdbuf())) {
    if (plain_record_input(s)) {
      if (read_in_place(*b, c, i)) return in;
      return read_across_refills(in, *b, c, i);
    }
  }
  return read_standard(in, c, i);
}

std::ostream& write_record(std::ostream& out, signed char c, std::int32_t i) {
  std::ios& s = out;
  if (output_buffer* const b = own_buffer<output_buffer>(s.rdbuf())) {
    // Room for the longest text, so that the size need not be known
    // first; the standard insertion writes the last few before a flush.
    if (plain_record_output(s) &&
        line_writer::put_text(*b, s, c, i < 0,
                              record_format_detail::magnitude(i))) {
      return out;
    }
  }
  fill_classic_cache();
  return out << c << "  " << i;
}
