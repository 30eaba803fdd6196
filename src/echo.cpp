#include "echo.h"

#include "attributes.h"
#include "echo_loop.h"
#include "kernels.h"
#include "x86/kernels_x86.h"

std::int32_t II;

namespace {

// The loop is the program's hot path: with link-time optimization, the
// record operators from their own files are inlined into it; it calls the
// scan chosen for the run.
RECECHO_FLATTEN outcome echo_portable(std::istream& in, input_buffer& buf,
                                      std::ostream& out, cls& ss) {
  return echo_records<portable_lines>(in, buf, out, ss);
}

}  // namespace

// The portable set's loop: the same loop built again, and kept apart from
// the one echo calls, since a function whose address is taken, or that has
// callers other than echo, is not built for the streams the program passes
// (the SSSE3 set does the same in x86/ssse3.cpp).
RECECHO_KEPT_APART RECECHO_FLATTEN outcome echo_portable_entry(
    std::istream& in, input_buffer& buf, std::ostream& out, cls& ss) {
  return echo_records<portable_lines>(in, buf, out, ss);
}

outcome echo(std::istream& in, input_buffer& buf, std::ostream& out, cls& ss) {
  // Called by name, not through the chosen set's pointer: with link-time
  // optimization the loop is then built for the streams the program passes.
#if RECECHO_X86_VECTORS
  if (chosen_kernels().echo == x86::echo_ssse3_entry) {
    return x86::echo_ssse3(in, buf, out, ss);
  }
#endif
  return echo_portable(in, buf, out, ss);
}
