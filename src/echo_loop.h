#ifndef RECECHO_ECHO_LOOP_H
#define RECECHO_ECHO_LOOP_H

#include <cassert>
#include <istream>
#include <ostream>

#include "attributes.h"
#include "cls.h"
#include "diagnosis.h"
#include "echo.h"
#include "echo_run.h"
#include "input_buffer.h"
#include "line_writer.h"
#include "outcome.h"
#include "output_buffer.h"
#include "own_buffer.h"

// The loop, written once and built into each set's echo loop, with the
// record scan and line writer that its runs of records take.
template <class Lines>
RECECHO_ALWAYS_INLINE inline outcome echo_records(std::istream& in,
                                                  input_buffer& buf,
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
    // The records both operators would take on their fast paths, at once.
    if (echo_run<Lines>(in, buf, out_state, own, ss)) break;
    buf.mark();
    in >> ss;
    out << ss;
    // What own was found from must not have changed (see echo.h).
    assert(out_state.rdbuf() == out_buffer && out_state.tie() == out_tie &&
           (out_state.flags() & std::ios_base::unitbuf) == out_unitbuf);
    // A good stream has width 0 here: the record's insertion has just set
    // it so, or needed it so for its fast path.
    if (own == nullptr || !line_writer::put_line_end(*own, out_state)) {
      out << '\n';
      if (!out_state) return {stop::output_error, {}};
    }
    if (RECECHO_UNLIKELY(!in_state)) return diagnose(in, buf);
  }
  return {stop::flag, {}};
}

#endif
