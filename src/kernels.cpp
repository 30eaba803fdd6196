/*
 * Fills a table of routine pointers for each instruction set and picks the one the run uses.
 * choose_kernels tests the sets' needs in the order of kernel_sets; chosen_kernels does so once,
 * with the processor's own features, and keeps the result.
 */
#include "kernels.h"

#include "crlf_translation_steps.h"
#include "line_count_steps.h"
#include "space_search_steps.h"
#include "x86/kernels_x86.h"

// Each set's routines, its own where it has them and another set's where
// it has none better.

#if RECECHO_X86_VECTORS
extern const kernels avx2_kernels = {
    "avx2",
    feature::with_avx2,
    scan_record_ssse3,
    x86::skip_white_space_avx2,
    x86::last_graph_avx2,
    x86::count_lines_avx2,
    x86::last_line_end_avx2,
    x86::find_cr_or_ctrl_z_sse2,
    x86::move_plain_sse2,
    x86::copy_lines_sse2,
    x86::echo_ssse3_entry,
};

// Its echo entry is the one the AVX2 set holds too, so echo(), which compares that pointer, runs
// the SSSE3 loop for either set.
extern const kernels ssse3_kernels = {
    "ssse3",
    feature::with_ssse3,
    scan_record_ssse3,
    x86::skip_white_space_ssse3,
    x86::last_graph_ssse3,
    x86::count_lines_sse2,
    x86::last_line_end_sse2,
    x86::find_cr_or_ctrl_z_sse2,
    x86::move_plain_sse2,
    x86::copy_lines_sse2,
    x86::echo_ssse3_entry,
};

// The loop for SSE2 alone is the portable one, which calls the scan
// chosen for the run.
extern const kernels sse2_kernels = {
    "sse2",
    feature::sse2,
    scan_record_sse2,
    x86::skip_white_space_sse2,
    x86::last_graph_sse2,
    x86::count_lines_sse2,
    x86::last_line_end_sse2,
    x86::find_cr_or_ctrl_z_sse2,
    x86::move_plain_sse2,
    x86::copy_lines_sse2,
    echo_portable_entry,
};
#endif

// Needs 0, so it fits whatever features are given.
extern const kernels portable_kernels = {
    "portable",
    0,
    scan_record_portable,
    space_search_steps::skip_white_space_portable,
    space_search_steps::last_graph_portable,
    line_count_steps::count_lines_portable,
    line_count_steps::last_line_end_portable,
    crlf_translation_steps::find_cr_or_ctrl_z_portable,
    crlf_translation_steps::move_plain_portable,
    crlf_translation_steps::lines_portable,
    echo_portable_entry,
};

// With the features for SSSE3 but not for AVX2, the first set is passed over and the second
// returned.
const kernels& choose_kernels(unsigned have) {
  for (const kernels* set : kernel_sets) {
    if (holds(have, set->needs)) return *set;
  }
  return portable_kernels;
}

const kernels& chosen_kernels() {
  // A local static is set up on first use, so a call during another file's static initialisation
  // finds it ready.
  static const kernels& set = choose_kernels(processor_features());
  return set;
}
