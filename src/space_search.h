#ifndef RECECHO_SPACE_SEARCH_H
#define RECECHO_SPACE_SEARCH_H

// The first byte in [p, e) that is not white space, or e: sixteen bytes a
// step with SSE2, eight elsewhere.
const char* skip_white_space(const char* p, const char* e);

// The eight-byte search, which the tests hold against the other.
const char* skip_white_space_by_word(const char* p, const char* e);

// The last byte in [p, e) that is not white space, or null: from the end,
// sixty-four bytes a step with SSE2 while all are white space, a machine
// word at a time elsewhere.
const char* last_non_space(const char* p, const char* e);

// The word-at-a-time search, which the tests hold against the other.
const char* last_non_space_by_word(const char* p, const char* e);

#endif
