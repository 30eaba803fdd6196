#ifndef RECECHO_LINE_COUNT_H
#define RECECHO_LINE_COUNT_H

#include <cstdint>

// Line ends ('\n') in [p, e).
std::int64_t count_lines(const char* p, const char* e);

// The last line end in [p, e), or null.
const char* last_line_end(const char* p, const char* e);

// Their kernels (kernels.h): a vector a compare with AVX2 or SSE2 (x86
// only), a machine word at a time in portable code.
using line_count = std::int64_t(const char* p, const char* e);
using line_end_search = const char*(const char* p, const char* e);

#endif
