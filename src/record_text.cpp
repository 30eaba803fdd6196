#include "record_text.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "compiler.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"
#include "record_scan.h"
#include "text_form.h"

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
    }
  }
  fill_classic_cache();
  return in >> c >> i;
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
