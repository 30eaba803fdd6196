#ifndef RECECHO_IO_RESULT_H
#define RECECHO_IO_RESULT_H

#include <cstddef>

// What one read or write of a stream's source or sink did.
struct io_result {
  std::ptrdiff_t count;  // bytes moved; 0 at end of input; -1 on error
  int error;  // when count is -1: errno, or on Windows the system's code
};

#endif
