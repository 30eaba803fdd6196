#ifndef RECECHO_X86_KERNELS_X86_H
#define RECECHO_X86_KERNELS_X86_H

#include "crlf_translation.h"
#include "echo.h"
#include "line_count.h"
#include "processor.h"
#include "space_search.h"

// The vector sets' routines, each built in its set's own file (sse2.cpp,
// ssse3.cpp, avx2.cpp) and listed in its set in kernels.cpp. The record
// scans are in record_scan.h, where their callers compare with them.
#if RECECHO_X86_VECTORS
namespace x86 {

graph_search skip_white_space_sse2;
graph_search last_graph_sse2;
line_count count_lines_sse2;
line_end_search last_line_end_sse2;
cr_or_ctrl_z_search find_cr_or_ctrl_z_sse2;
plain_move move_plain_sse2;
line_copy copy_lines_sse2;

graph_search skip_white_space_ssse3;
graph_search last_graph_ssse3;
// The loop built for SSSE3, called by name by echo; and the same again,
// kept apart, as the set's entry.
echo_loop echo_ssse3;
echo_loop echo_ssse3_entry;

graph_search skip_white_space_avx2;
graph_search last_graph_avx2;
line_count count_lines_avx2;
line_end_search last_line_end_avx2;

}  // namespace x86
#endif

#endif
