/*
 * Forwards both line searches to the kernels that chosen selects for this processor.
 */
#include "line_count.h"

#include <cassert>

#include "kernels.h"

const char* last_line_end(const char* p, const char* e) {
  // p == e, an empty range, is allowed.
  assert(p <= e);
  return chosen<&kernels::last_line_end>::call(p, e);
}

std::int64_t count_lines(const char* p, const char* e) {
  assert(p <= e);
  return chosen<&kernels::count_lines>::call(p, e);
}
