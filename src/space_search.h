#ifndef RECECHO_SPACE_SEARCH_H
#define RECECHO_SPACE_SEARCH_H

// The first graph (a byte that is not white space) in [p, e), or e.
const char* skip_white_space(const char* p, const char* e);

// The last graph in [p, e), or null.
const char* last_graph(const char* p, const char* e);

// Their kernels (kernels.h): with AVX2, SSSE3 or SSE2 (x86 only), four
// vectors a step while all are white space, then one at a time; eight
// bytes a step in portable code.
using graph_search = const char*(const char* p, const char* e);

#endif
