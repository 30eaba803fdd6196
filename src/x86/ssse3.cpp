// The SSSE3 set: white space by the nibble table, one shuffle a vector of
// sixteen bytes; the record scan's digits by shuffles too. Its line and
// text steps are the SSE2 set's.

#include <cstdint>
#include <istream>
#include <ostream>

#include "attributes.h"
#include "bits.h"
#include "echo_loop.h"
#include "processor.h"
#include "record_scan.h"
#include "space_search_steps.h"
#include "white_space.h"
#include "x86/kernels_x86.h"
#include "x86/record_window.h"

#if RECECHO_X86_VECTORS
#include <immintrin.h>

RECECHO_TARGET_BEGIN(RECECHO_ISA_SSSE3)

using record_scan_x86::at16;

namespace {

// 0xff in each byte of v that is white space.
__m128i white_space_ssse3(__m128i v) {
  const __m128i table = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(white_space::nibbles.at));
  return _mm_cmpeq_epi8(_mm_shuffle_epi8(table, v), v);
}

// Sixteen bytes with SSSE3: white space by the nibble table.
struct ssse3_spaces {
  static constexpr int size = 16;
  static void leave() {}
  static __m128i spaces(const char* p) {
    return white_space_ssse3(_mm_loadu_si128(at16(p)));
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

}  // namespace

namespace record_scan_x86 {

// The second window kept out of the first's way.
RECECHO_NOINLINE const char* ssse3::second_window(const char* p, const char* e,
                                                  unsigned at, signed char& c,
                                                  std::int32_t& i) {
  return scan_past_window<ssse3>(p, e, at, c, i);
}

}  // namespace record_scan_x86

const char* scan_record_ssse3(const char* p, const char* e, signed char& c,
                              std::int32_t& i) {
  return record_scan_x86::scan_by_window<record_scan_x86::ssse3>(p, e, c, i);
}

namespace x86 {

const char* skip_white_space_ssse3(const char* p, const char* e) {
  return space_search_steps::skip_by<ssse3_spaces>(p, e);
}

const char* last_graph_ssse3(const char* p, const char* e) {
  return space_search_steps::last_graph_by<ssse3_spaces>(p, e);
}

// The loop is the program's hot path: with link-time optimization, the
// record operators from their own files are inlined into it, and so is
// the record scan for SSSE3. echo calls it by name.
RECECHO_FLATTEN outcome echo_ssse3(std::istream& in, input_buffer& buf,
                                   std::ostream& out, cls& ss) {
  return echo_records<record_scan_x86::ssse3_lines>(in, buf, out, ss);
}

// The set's entry: the same loop again, kept apart from the one echo
// calls (see echo.cpp).
RECECHO_KEPT_APART RECECHO_FLATTEN outcome echo_ssse3_entry(std::istream& in,
                                                            input_buffer& buf,
                                                            std::ostream& out,
                                                            cls& ss) {
  return echo_records<record_scan_x86::ssse3_lines>(in, buf, out, ss);
}

}  // namespace x86

RECECHO_TARGET_END
#endif
