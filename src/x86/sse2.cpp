// The SSE2 set: what every x86-64 processor has, sixteen bytes a step.

#include <cstdint>

#include "attributes.h"
#include "bits.h"
#include "crlf_translation_steps.h"
#include "line_count_steps.h"
#include "processor.h"
#include "record_scan.h"
#include "space_search_steps.h"
#include "white_space.h"
#include "x86/kernels_x86.h"
#include "x86/record_window.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>

RECECHO_TARGET_BEGIN(RECECHO_ISA_SSE2)

using record_scan_x86::at16;

namespace {

// Sixteen bytes with SSE2: white space by compares.
struct sse2_spaces {
  static constexpr int size = 16;
  static void leave() {}
  static __m128i spaces(const char* p) {
    return record_scan_x86::white_space_sse2(_mm_loadu_si128(at16(p)));
  }
  static std::uint32_t graphs(const char* p) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(spaces(p))) & 0xffff;
  }
  static bool all_white(const char* p) {
    __m128i all = spaces(p);
    for (int k = size; k < 4 * size; k += size) {
      all = _mm_and_si128(all, spaces(p + k));
    }
    return _mm_movemask_epi8(all) == 0xffff;
  }
};

// Line ends by compares, sixteen bytes a vector.
struct sse2_lines {
  static constexpr int size = 16;
  static void leave() {}
  using lanes = __m128i;
  static __m128i line_ends(const char* p) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(at16(p)), _mm_set1_epi8('\n'));
  }
  static std::uint32_t line_end_bits(const char* p) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(line_ends(p)));
  }
  static void clear(__m128i& lanes) { lanes = _mm_setzero_si128(); }
  static void count_step(__m128i& lanes, const char* p) {
    __m128i step = line_ends(p);
    for (int at = 16; at < 128; at += 16) {
      step = _mm_add_epi8(step, line_ends(p + at));
    }
    lanes = _mm_sub_epi8(lanes, step);
  }
  static std::int64_t sum(const __m128i& lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
  static std::int64_t count_rest(const char* p, const char* e) {
    return line_count_steps::count_lines_portable(p, e);
  }
  static const char* last_rest(const char* p, const char* e) {
    return line_count_steps::last_line_end_portable(p, e);
  }
};

// The same sixteen bytes a step: the translation is most of what the
// program does to a byte besides reading the record.
// A bit for each CR or Ctrl-Z among the sixteen bytes of v.
unsigned crs_and_ctrl_zs_in(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
      _mm_cmpeq_epi8(v, _mm_set1_epi8(crlf_translation_steps::ctrl_z)))));
}

}  // namespace

namespace record_scan_x86 {

// The second window kept out of the first's way.
RECECHO_NOINLINE const char* sse2::second_window(const char* p, const char* e,
                                                 unsigned at, signed char& c,
                                                 std::int32_t& i) {
  return scan_past_window<sse2>(p, e, at, c, i);
}

}  // namespace record_scan_x86

const char* scan_record_sse2(const char* p, const char* e, signed char& c,
                             std::int32_t& i) {
  return record_scan_x86::scan_by_window<record_scan_x86::sse2>(p, e, c, i);
}

namespace x86 {

const char* skip_white_space_sse2(const char* p, const char* e) {
  return space_search_steps::skip_by<sse2_spaces>(p, e);
}

const char* last_graph_sse2(const char* p, const char* e) {
  return space_search_steps::last_graph_by<sse2_spaces>(p, e);
}

std::int64_t count_lines_sse2(const char* p, const char* e) {
  return line_count_steps::count_by<sse2_lines>(p, e);
}

const char* last_line_end_sse2(const char* p, const char* e) {
  return line_count_steps::last_line_end_by<sse2_lines>(p, e);
}

char* find_cr_or_ctrl_z_sse2(char* s, const char* end) {
  while (end - s >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const unsigned found = crs_and_ctrl_zs_in(v);
    if (found != 0) return s + bits::low_bit(found);
    s += 16;
  }
  return crlf_translation_steps::find_cr_or_ctrl_z_portable(s, end);
}

moved_text move_plain_sse2(char* s, char* q, const char* end) {
  while (end - s >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const unsigned found = crs_and_ctrl_zs_in(v);
    // Sixteen stored at q reach no byte after them not yet loaded.
    if (found == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
      s += 16;
      q += 16;
      continue;
    }
    const int k = bits::low_bit(found);
    if (s - q >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
    } else {  // they would reach the CR or Ctrl-Z, or what follows it
      for (int i = 0; i < k; ++i) q[i] = s[i];
    }
    return {s + k, q + k};
  }
  return crlf_translation_steps::move_plain_portable(s, q, end);
}

text_copy copy_lines_sse2(const char* s, const char* end, char* q) {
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
    const int k = bits::low_bit(found);
    q[k] = '\r';
    q[k + 1] = '\n';
    s += k + 1;
    q += k + 2;
  }
  return crlf_translation_steps::lines_portable(s, end, q);
}

}  // namespace x86

RECECHO_TARGET_END
#endif
