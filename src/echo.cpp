#include "echo.h"

#include <istream>
#include <ostream>

#include "diagnosis.h"
#include "record_text.h"

std::int32_t II;

// The loop is the program's hot path: with link-time optimization, the
// record operators from their own file are inlined into it.
#if defined(__GNUC__)
#define RECECHO_FLATTEN __attribute__((flatten))
#else
#define RECECHO_FLATTEN
#endif

RECECHO_FLATTEN outcome echo(std::istream& in, input_buffer& buf,
                             std::ostream& out, cls& ss) {
  while (II == 0) {
    buf.mark();
    in >> ss;
    out << ss;
    write_line_end(out);
    if (!out) return {stop::output_error, {}};
    if (!in) return diagnose(in, buf);
  }
  return {stop::flag, {}};
}
