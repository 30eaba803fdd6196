#include "echo.h"

#include <cassert>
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
  // Each line end is what out << '\n' writes. Whether it can go straight
  // into the program's own output buffer is found once for out's buffer,
  // tie and flags, which the loop itself never changes (see echo.h); the
  // state, which a write can change, every time.
  std::ios& in_state = in;
  std::ios& out_state = out;
  output_buffer* const own =
      out_state.tie() == nullptr &&
              (out_state.flags() & std::ios_base::unitbuf) == 0
          ? own_buffer<output_buffer>(out_state.rdbuf())
          : nullptr;
#ifndef NDEBUG
  const std::streambuf* const out_buffer = out_state.rdbuf();
  const std::ostream* const out_tie = out_state.tie();
  const auto out_unitbuf = out_state.flags() & std::ios_base::unitbuf;
#endif
  while (II == 0) {
    buf.mark();
    in >> ss;
    out << ss;
    // What own was found from must not have changed (see echo.h).
    assert(out_state.rdbuf() == out_buffer && out_state.tie() == out_tie &&
           (out_state.flags() & std::ios_base::unitbuf) == out_unitbuf);
    // A good stream has width 0 here: the record's insertion has just set
    // it so, or needed it so for its fast path.
    if (own != nullptr && out_state.rdstate() == std::ios_base::goodbit &&
        own->room() != 0) {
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
