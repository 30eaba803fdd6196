#include "text_mode.h"

#include <cassert>
#include <cstring>

#include "attributes.h"
#include "bits.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

constexpr char ctrl_z = '\x1a';

struct text_end {
  char* end;     // of the text
  bool ctrl_z;   // a Ctrl-Z ended it
  bool cr_held;  // the last byte was a CR with no byte after it yet
};

char* special_portable(char* s, const char* end) {
  while (s != end && *s != '\r' && *s != ctrl_z) ++s;
  return s;
}

text_run run_portable(char* s, char* q, const char* end) {
  while (s != end && *s != '\r' && *s != ctrl_z) *q++ = *s++;
  return {s, q};
}

text_copy lines_portable(const char* s, const char* end, char* q) {
  for (; s != end; ++s) {
    if (*s == '\n') *q++ = '\r';
    *q++ = *s;
  }
  return {s, q};
}

#if RECECHO_X86_VECTORS
// The same sixteen bytes a step: the translation is most of what the
// program does to a byte besides reading the record.
// A bit for each CR or Ctrl-Z among the sixteen bytes of v.
RECECHO_TARGET("sse2") inline unsigned specials_in(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8(ctrl_z)))));
}

RECECHO_TARGET("sse2") char* special_sse2(char* s, const char* end) {
  while (end - s >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const unsigned found = specials_in(v);
    if (found != 0) return s + rececho_low_bit(found);
    s += 16;
  }
  return special_portable(s, end);
}

RECECHO_TARGET("sse2")
text_run run_sse2(char* s, char* q, const char* end) {
  while (end - s >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const unsigned found = specials_in(v);
    // Sixteen stored at q reach no byte after them not yet loaded.
    if (found == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
      s += 16;
      q += 16;
      continue;
    }
    const int k = rececho_low_bit(found);
    if (s - q >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
    } else {  // they would reach the CR or Ctrl-Z, or what follows it
      for (int i = 0; i < k; ++i) q[i] = s[i];
    }
    return {s + k, q + k};
  }
  return run_portable(s, q, end);
}

RECECHO_TARGET("sse2")
text_copy lines_sse2(const char* s, const char* end, char* q) {
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - s >= 16) {
    // The sixteen go out as they are; the first LF among them, if any,
    // is then written over as CR LF, and the next step starts after it.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
    const auto found =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    if (found == 0) {
      s += 16;
      q += 16;
      continue;
    }
    const int k = rececho_low_bit(found);
    q[k] = '\r';
    q[k + 1] = '\n';
    s += k + 1;
    q += k + 2;
  }
  return lines_portable(s, end, q);
}
#endif

const implementation<special_search> special_implementations[] = {
#if RECECHO_X86_VECTORS
    {"sse2", feature::sse2, special_sse2},
#endif
    {"portable", 0, special_portable},
};

const implementation<run_move> run_implementations[] = {
#if RECECHO_X86_VECTORS
    {"sse2", feature::sse2, run_sse2},
#endif
    {"portable", 0, run_portable},
};

const implementation<line_copy> line_implementations[] = {
#if RECECHO_X86_VECTORS
    {"sse2", feature::sse2, lines_sse2},
#endif
    {"portable", 0, lines_portable},
};

}  // namespace

extern const implementation_table<special_search> special_searches =
    table_of(special_implementations);
extern const implementation_table<run_move> run_moves =
    table_of(run_implementations);
extern const implementation_table<line_copy> line_copies =
    table_of(line_implementations);

namespace {

// [p, end) read as text, in place.
text_end translate(char* p, char* end) {
  char* s = chosen<special_searches>::call(p, end);  // nothing moves before
                                                     // the first CR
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
    const text_run m = chosen<run_moves>::call(s, q, end);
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
  q = chosen<line_copies>::call(s, last, q).q;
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
