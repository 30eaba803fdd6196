#include "echo.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "compiler.h"
#include "output_buffer.h"
#include "own_buffer.h"
#include "plain_stream.h"

std::int32_t II;

std::string quote(int byte) {
  const auto b = static_cast<unsigned char>(byte);
  static const char escaped[] = "\t\n\v\f\r'\\";
  static const char letters[] = "tnvfr'\\";
  if (b == '\0') return "'\\0'";
  if (const char* e = std::strchr(escaped, b)) {
    return std::string("'\\") + letters[e - escaped] + "'";
  }
  if (b >= ' ' && b < 0x7f) {
    return std::string("'") + static_cast<char>(b) + "'";
  }
  char text[8];
  std::snprintf(text, sizeof text, "'\\x%02x'", static_cast<unsigned>(b));
  return text;
}

namespace {

bool is_digit(int b) { return b >= '0' && b <= '9'; }
bool is_sign(int b) { return b == '+' || b == '-'; }

// Says what was wrong with a read that failed, from the state it left and
// what the input buffer saw since the record's mark. The standard
// extraction stops at the first byte that cannot continue the record, so
// the bytes around where it stopped tell the cases apart.
outcome diagnose(std::istream& in, input_buffer& buf) {
  if (buf.error() != 0 || in.bad()) return {stop::input_error, {}};
  const input_buffer::byte_at c = buf.first_since_mark();
  if (c.at < 0) return {stop::end, {}};
  const std::string after = "after " + quote(c.value);
  const std::string no_number = "expected a number " + after + ", found ";
  std::int64_t line;
  std::string what;
  if (in.eof()) {
    // Only a sign or digits can stand between the character and the end.
    const input_buffer::byte_at last = buf.last_graph();
    line = last.line;
    if (last.at == c.at) {
      what = "input ended " + after + ", before its number";
    } else if (is_digit(last.value)) {
      what = "number " + after + " is out of range";
    } else {
      what = no_number + quote(last.value) + " with no digits after it";
    }
  } else {
    line = buf.line();
    const int before = buf.previous();
    const bool own = buf.position() - 1 == c.at;  // the character itself
    if (!own && is_digit(before)) {
      what = "number " + after + " is out of range";
    } else if (!own && is_sign(before)) {
      what = no_number + quote(before) + " with no digits after it";
    } else {
      what = no_number + quote(buf.sgetc());
    }
  }
  return {stop::malformed, "line " + std::to_string(line) + ": " + what};
}

}  // namespace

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
