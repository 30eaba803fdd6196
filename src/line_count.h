#ifndef RECECHO_LINE_COUNT_H
#define RECECHO_LINE_COUNT_H

#include <cstdint>

#include "processor.h"

// Line ends ('\n') in [p, e).
std::int64_t count_lines(const char* p, const char* e);

// The last line end in [p, e), or null.
const char* last_line_end(const char* p, const char* e);

// Their implementations: a vector a compare with AVX2 or SSE2 (x86 only),
// a machine word at a time in portable code.
using line_count = std::int64_t(const char* p, const char* e);
using line_end_search = const char*(const char* p, const char* e);
extern const implementation_table<line_count> line_counts;
extern const implementation_table<line_end_search> last_line_end_searches;

#endif
