#ifndef RECECHO_ECHO_H
#define RECECHO_ECHO_H

#include <cstdint>
#include <iosfwd>

#include "cls.h"
#include "input_buffer.h"
#include "outcome.h"

// Process-wide stop flag: the echo loop runs while it is zero. Nothing in
// the program sets it.
extern std::int32_t II;

// Reads records from in (whose buffer is buf) into ss and writes each back
// to out on a line of its own; every read, the last failed one included, is
// followed by its echo. What the loop runs of its caller's (buf's source,
// the flush of its tie, the streams' locales) must leave out's buffer, tie
// and unitbuf flag as they were: those are looked at once, before the
// first line, not again for every line.
outcome echo(std::istream& in, input_buffer& buf, std::ostream& out, cls& ss);

// The loop's kernels (kernels.h): built for SSSE3 (x86 only), taking the
// record scan for SSSE3 into itself, and in portable code, calling the
// scan chosen for the run. echo takes the one chosen for the run.
using echo_loop = outcome(std::istream& in, input_buffer& buf,
                          std::ostream& out, cls& ss);
// The portable one, as the portable set holds it.
echo_loop echo_portable_entry;

#endif
