/*
 * Writes a newline in place where it can, else by the standard insertion.
 */
#include "line_end.h"

#include <ostream>

#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"

std::ostream& write_line_end(std::ostream& out) {
  std::ios& s = out;
  if (output_buffer* const b = own_buffer<output_buffer>(s.rdbuf())) {
    // With no room, the insertion reaches overflow, which drains the buffer.
    if (plain_bytes(s) && b->room() != 0) {
      fill_as_character_insertion(s);
      *b->next() = '\n';
      b->produce(1);
      return out;
    }
  }
  return out << '\n';
}
