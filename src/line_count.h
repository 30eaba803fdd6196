#ifndef RECECHO_LINE_COUNT_H
#define RECECHO_LINE_COUNT_H

#include <cstdint>

// Line ends ('\n') in [p, e): with SSE2 where the processor has it, sixteen
// bytes a step, and a machine word at a time elsewhere.
std::int64_t count_lines(const char* p, const char* e);

// The word-at-a-time count, which the tests hold against the other.
std::int64_t count_lines_by_word(const char* p, const char* e);

// The last line end in [p, e), or null: sixteen bytes a step with SSE2,
// a word at a time elsewhere, from the end.
const char* last_line_end(const char* p, const char* e);

// The word-at-a-time search, which the tests hold against the other.
const char* last_line_end_by_word(const char* p, const char* e);

#endif
