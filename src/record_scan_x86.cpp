/*
 * Builds the window scan once for each instruction set: an entry point tries one window inline and
 * leaves the rest to its set's second_window.
 */
#include "record_scan_x86.h"

#if RECECHO_X86_VECTORS
namespace record_scan_x86 {

// The second window of each set kept out of the first's way.

RECECHO_TARGET("ssse3")
RECECHO_NOINLINE const char* ssse3::second_window(const char* p, const char* e,
                                                  unsigned at, signed char& c,
                                                  std::int32_t& i) {
  // With fewer than 26 bytes left (a window and 10 more) this goes byte by byte.
  return scan_past_window<ssse3>(p, e, at, c, i);
}

RECECHO_TARGET("sse2")
RECECHO_NOINLINE const char* sse2::second_window(const char* p, const char* e,
                                                 unsigned at, signed char& c,
                                                 std::int32_t& i) {
  return scan_past_window<sse2>(p, e, at, c, i);
}

}  // namespace record_scan_x86

RECECHO_TARGET("ssse3")
const char* scan_record_ssse3(const char* p, const char* e, signed char& c,
                              std::int32_t& i) {
  // The template is forced inline, so this function's target must cover the instructions its
  // window uses.
  return record_scan_x86::scan_by_window<record_scan_x86::ssse3>(p, e, c, i);
}

RECECHO_TARGET("sse2")
const char* scan_record_sse2(const char* p, const char* e, signed char& c,
                             std::int32_t& i) {
  // The table's choice where SSE2 is present without SSSE3.
  return record_scan_x86::scan_by_window<record_scan_x86::sse2>(p, e, c, i);
}
#endif
