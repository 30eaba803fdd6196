#include "echo.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

std::int32_t II;

std::string quote(int byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b > ' ' && b < 0x7f && b != '\'' && b != '\\') {
    return std::string("'") + static_cast<char>(b) + "'";
  }
  char text[8];
  std::snprintf(text, sizeof text, "'\\x%02x'", static_cast<unsigned>(b));
  return text;
}

namespace {

// The line end after an echo, as out << '\n' writes it, without the
// sentry's work when the stream is good and plain.
void end_line(std::ostream& out) {
  const auto plain = out.good() && out.width() == 0 && out.tie() == nullptr &&
                     out.exceptions() == std::ios_base::goodbit &&
                     (out.flags() & std::ios_base::unitbuf) == 0;
  if (!plain) {
    out << '\n';
    return;
  }
  try {
    using traits = std::ostream::traits_type;
    if (traits::eq_int_type(out.rdbuf()->sputc('\n'), traits::eof())) {
      out.setstate(std::ios_base::badbit);
    }
  } catch (...) {
    out.setstate(std::ios_base::badbit);
  }
}

// Says what was wrong with the record whose character came at offset at.
// The record's fields are seen through its text form.
std::string describe(std::istream& in, const input_buffer& buf, cls& ss,
                     std::int64_t at) {
  std::ostringstream text;
  text << ss;
  const std::string t = text.str();
  const std::string c = quote(t[0]);
  const bool number = t.compare(3, std::string::npos, "0") != 0;
  std::string what;
  if (in.eof() && (!number || buf.last_graph() <= at)) {
    // Nothing, or a lone sign, followed the character.
    what = "input ended after " + c + ", before its number";
  } else if (number) {
    // A failed read stores a non-zero number only when it was too large.
    what = "number after " + c + " is out of range";
  } else {
    what = "expected a number after " + c + ", found " +
           quote(in.rdbuf()->sgetc());
  }
  return "line " + std::to_string(buf.line()) + ": " + what;
}

}  // namespace

outcome echo(std::istream& in, input_buffer& buf, std::ostream& out, cls& ss) {
  while (II == 0) {
    // Skipping the white space here tells a clean end from a record cut
    // short; the reader then finds none to skip.
    const bool more = buf.skip_space();
    const std::int64_t at = buf.position();
    in >> ss;
    out << ss;
    end_line(out);
    if (!out) return {stop::output_error, {}};
    if (!in) {
      if (buf.error() != 0 || in.bad()) return {stop::input_error, {}};
      if (!more) return {stop::end, {}};
      return {stop::malformed, describe(in, buf, ss, at)};
    }
  }
  return {stop::flag, {}};
}
