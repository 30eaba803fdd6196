#include "echo.h"

#include <istream>
#include <ostream>

#include "compiler.h"
#include "diagnosis.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"

std::int32_t II;

// The loop is the program's hot path: with link-time optimization, the
// record operators from their own file are inlined into it.
RECECHO_FLATTEN outcome echo(std::istream& in, input_buffer& buf,
                             std::ostream& out, cls& ss) {
  // Each line end is what out << '\n' writes. Nothing in the loop changes
  // out's buffer, its tie or its flags, so whether the line end can go
  // straight into the program's own output buffer is found once; the state
  // and the width, which a write can change, are looked at every time.
  std::ios& in_state = in;
  std::ios& out_state = out;
  output_buffer* const own =
      out_state.tie() == nullptr &&
              (out_state.flags() & std::ios_base::unitbuf) == 0
          ? own_buffer<output_buffer>(out_state.rdbuf())
          : nullptr;
  while (II == 0) {
    buf.mark();
    in >> ss;
    out << ss;
    if (own != nullptr && out_state.rdstate() == std::ios_base::goodbit &&
        out_state.width() == 0 && own->room() != 0) {
      fill_as_character_insertion(out_state);
      *own->next() = '\n';
      own->produce(1);  // a byte taken into the buffer: the state stays good
    } else {
      out << '\n';
      if (!out_state) return {stop::output_error, {}};
    }
    if (!in_state) return diagnose(in, buf);
  }
  return {stop::flag, {}};
}
