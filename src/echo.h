#ifndef RECECHO_ECHO_H
#define RECECHO_ECHO_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "cls.h"
#include "input_buffer.h"

// Process-wide stop flag: the echo loop runs while it is zero. Nothing in
// the program sets it.
extern std::int32_t II;

// Why the echo loop stopped.
enum class stop {
  flag,          // II was set
  end,           // only white space was left
  malformed,     // a record could not be read; what says why and where
  input_error,   // reading standard input failed
  output_error,  // writing standard output failed
};

struct outcome {
  stop why;
  std::string what;
};

// Reads records from in (whose buffer is buf) into ss and writes each back
// to out on a line of its own; every read, the last failed one included, is
// followed by its echo. What the loop runs of its caller's (buf's source,
// the flush of its tie, the streams' locales) must leave out's buffer, tie
// and unitbuf flag as they were: those are looked at once, before the
// first line, where looking at them for every line would cost some eight
// instructions a record.
outcome echo(std::istream& in, input_buffer& buf, std::ostream& out, cls& ss);

// The loop as built for each instruction set this build has, the best
// first and plain code last: the one built for SSSE3 takes the record scan
// for SSSE3 into itself, where the others call the scan chosen for the
// run. echo takes the first the processor runs; each gives the same
// result, and the tests call each.
struct echo_way {
  const char* name;
  bool (*runs_here)();  // whether this processor runs it
  outcome (*loop)(std::istream& in, input_buffer& buf, std::ostream& out,
                  cls& ss);
};
extern const echo_way echo_ways[];
extern const std::size_t echo_way_count;

#endif
