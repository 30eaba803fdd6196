#include "echo.h"

#include <cassert>
#include <istream>
#include <ostream>

#include "attributes.h"
#include "diagnosis.h"
#include "echo_run.h"
#include "line_writer.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"
#include "record_scan.h"
#include "record_scan_x86.h"

std::int32_t II;

namespace {

// The loop, written once and built into each implementation below, with
// the record scan and line writer that its runs of records take.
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

// The loop is the program's hot path: with link-time optimization, the
// record operators from their own files are inlined into it, and so is
// the record scan built for the same instruction set.
RECECHO_FLATTEN outcome echo_portable(std::istream& in, input_buffer& buf,
                                      std::ostream& out, cls& ss) {
  return echo_records<portable_lines>(in, buf, out, ss);
}

#if RECECHO_X86_VECTORS
RECECHO_TARGET("ssse3")
RECECHO_FLATTEN outcome echo_ssse3(std::istream& in, input_buffer& buf,
                                   std::ostream& out, cls& ss) {
  return echo_records<record_scan_x86::ssse3_lines>(in, buf, out, ss);
}
#endif

// The table's entries, for the tests: the same loops built again, and kept
// apart from the ones echo calls, since a function whose address is taken,
// or that has callers other than echo, is not built for the streams the
// program passes.
RECECHO_KEPT_APART RECECHO_FLATTEN outcome echo_portable_entry(
    std::istream& in, input_buffer& buf, std::ostream& out, cls& ss) {
  return echo_records<portable_lines>(in, buf, out, ss);
}

#if RECECHO_X86_VECTORS
RECECHO_TARGET("ssse3")
RECECHO_KEPT_APART RECECHO_FLATTEN outcome echo_ssse3_entry(std::istream& in,
                                                            input_buffer& buf,
                                                            std::ostream& out,
                                                            cls& ss) {
  return echo_records<record_scan_x86::ssse3_lines>(in, buf, out, ss);
}
#endif

const implementation<echo_loop> echo_loop_implementations[] = {
#if RECECHO_X86_VECTORS
    {"ssse3", feature::with_ssse3, echo_ssse3_entry},
#endif
    {"portable", 0, echo_portable_entry},
};

}  // namespace

extern const implementation_table<echo_loop> echo_loops =
    table_of(echo_loop_implementations);

outcome echo(std::istream& in, input_buffer& buf, std::ostream& out, cls& ss) {
  // Called by name, not through the table: with link-time optimization the
  // loop is then built for the streams the program passes.
#if RECECHO_X86_VECTORS
  if (chosen<echo_loops>::get().run == echo_ssse3_entry) {
    return echo_ssse3(in, buf, out, ss);
  }
#endif
  return echo_portable(in, buf, out, ss);
}
