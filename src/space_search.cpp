/*
 * Hands both white-space searches, range and result unchanged, to the kernels chosen for the run.
 */
#include "space_search.h"

#include "kernels.h"

const char* skip_white_space(const char* p, const char* e) {
  return chosen<&kernels::skip_white_space>::call(p, e);
}

const char* last_graph(const char* p, const char* e) {
  return chosen<&kernels::last_graph>::call(p, e);
}
