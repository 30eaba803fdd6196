#include "crlf_translation.h"

#include <cassert>
#include <cstring>

#include "crlf_translation_steps.h"
#include "kernels.h"

namespace {

using crlf_translation_steps::ctrl_z;

struct text_end {
  char* end;     // of the text
  bool ctrl_z;   // a Ctrl-Z ended it
  bool cr_held;  // the last byte was a CR with no byte after it yet
};

// [p, end) read as text, in place.
text_end translate(char* p, char* end) {
  // Nothing moves before the first CR.
  char* s = chosen<&kernels::find_cr_or_ctrl_z>::call(p, end);
  char* q = s;
  for (;;) {
    if (s == end) return {q, false, false};
    if (*s == ctrl_z) return {q, true, false};
    // A CR.
    if (s + 1 == end) return {q, false, true};
    if (s[1] == '\n') {
      *q++ = '\n';
      s += 2;
    } else {
      *q++ = '\r';
      ++s;
    }
    const moved_text m = chosen<&kernels::move_plain>::call(s, q, end);
    s = m.s;
    q = m.q;
  }
}

}  // namespace

io_result text_reader::read(char* p, std::size_t n) {
  assert(n >= 2);
  for (;;) {
    if (failed_) {
      failed_ = false;
      return {-1, error_};
    }
    if (ended_) return {0, 0};
    const std::size_t held = cr_ ? 1 : 0;
    if (cr_) *p = '\r';
    const io_result r = raw_(p + held, n - held);
    if (r.count <= 0) {
      if (r.count == 0) ended_ = true;
      if (!cr_) return r;
      // The held CR had no byte after it: it stays, and the failure is
      // said by the next read.
      cr_ = false;
      failed_ = r.count < 0;
      error_ = r.error;
      return {1, 0};
    }
    assert(static_cast<std::size_t>(r.count) <= n - held);
    const text_end t = translate(p, p + held + r.count);
    cr_ = t.cr_held;
    ended_ = t.ctrl_z;
    const std::ptrdiff_t count = t.end - p;
    if (count > 0 || ended_) return {count, 0};
  }
}

io_result text_writer::write(const char* p, std::size_t n) {
  assert(!cr_sent_ || (n > 0 && *p == '\n'));
  if (n == 0) return {0, 0};
  char* const staged = staged_.data();
  char* q = staged;
  const char* s = p;
  const char* const end = p + n;
  if (cr_sent_) *q++ = *s++;
  // Room for two bytes is left for each one taken.
  const std::size_t room =
      (staged_.size() - static_cast<std::size_t>(q - staged)) / 2;
  const auto left = static_cast<std::size_t>(end - s);
  const char* const last = s + (left < room ? left : room);
  q = chosen<&kernels::copy_lines>::call(s, last, q).q;
  s = last;
  // Until a byte of the caller's has gone out whole, or the system fails.
  const char* from = staged;
  const char* done = p;  // the caller's bytes gone out
  bool cr_sent = cr_sent_;
  while (done == p) {
    const io_result r = raw_(from, static_cast<std::size_t>(q - from));
    if (r.count <= 0) return r;
    assert(r.count <= q - from);
    from += r.count;
    if (from == q) {  // all of it, as a write mostly is
      cr_sent_ = false;
      return {last - p, 0};
    }
    // The caller's bytes whose text ends at or before from.
    std::ptrdiff_t out = r.count;
    if (cr_sent) {
      ++done;
      --out;
      cr_sent = false;
    }
    while (out > 0) {
      if (*done == '\n') {
        if (out == 1) {
          cr_sent = true;
          break;
        }
        --out;
      }
      --out;
      ++done;
    }
  }
  cr_sent_ = cr_sent;
  return {done - p, 0};
}
