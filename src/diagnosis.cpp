#include "diagnosis.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>

#include "byte_order_mark.h"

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

// "line N, column M" of the byte at fault: the first byte after the
// character that is not white space (where the number belongs), or the
// character when none followed it. Only a sign and digits stand between it
// and the last byte the read reached, so it is on that byte's line, so many
// bytes before it: the buffer knows where that one is even when the record
// began many refills ago.
std::string where(std::istream& in, input_buffer& buf,
                  const input_history::byte_at& c) {
  input_history& h = buf.history();
  input_history::byte_at reached;
  if (in.eof()) {
    reached = h.last_graph();
  } else {
    const int value = buf.sgetc();
    const char* const p = buf.next();
    reached = {h.offset(p), value, h.line(p), h.column(p)};
  }
  const input_history::byte_at next = h.second_since_mark();
  const std::int64_t at = next.at >= 0 ? next.at : c.at;
  return "line " + std::to_string(reached.line) + ", column " +
         std::to_string(reached.column - (reached.at - at));
}

}  // namespace

// The standard extraction stops at the first byte that cannot continue the
// record, so the bytes around where it stopped tell the cases apart.
outcome diagnose(std::istream& in, input_buffer& buf) {
  if (buf.error() != 0 || in.bad()) return {stop::input_error, {}};
  input_history& h = buf.history();
  const input_history::byte_at c = h.first_since_mark();
  if (c.at < 0) return {stop::end, {}};
  const std::string after = "after " + quote(c.value);
  const std::string no_number = "expected a number " + after + ", found ";
  std::string what;
  if (in.eof()) {
    // Only a sign or digits can stand between the character and the end.
    const input_history::byte_at& last = h.last_graph();
    if (last.at == c.at) {
      what = "input ended " + after + ", before its number";
    } else if (is_digit(last.value)) {
      what = "number " + after + " is out of range";
    } else {
      what = no_number + quote(last.value) + " with no digits after it";
    }
  } else {
    const int before = h.before(buf.next());
    const bool own = buf.position() - 1 == c.at;  // the character itself
    if (!own && is_digit(before)) {
      what = "number " + after + " is out of range";
    } else if (!own && is_sign(before)) {
      what = no_number + quote(before) + " with no digits after it";
    } else {
      what = no_number + quote(buf.sgetc());
    }
  }
  // Stopped at the input's second byte, the first being the character.
  if (c.at == 0 && !in.eof() && buf.position() == 1) {
    what += byte_order_mark_note(c.value, buf.sgetc());
  }
  return {stop::malformed, where(in, buf, c) + ": " + what};
}
