#ifndef RECECHO_IO_RESULT_H
#define RECECHO_IO_RESULT_H

#include <cstddef>
#include <functional>

// What one read or write of a stream's source or sink did.
struct io_result {
  std::ptrdiff_t count;  // bytes moved; 0 at end of input; -1 on error
  int error;  // when count is -1: errno, or on Windows the system's code
};

// A stream's source and sink: one call reads or writes at most the given
// number of bytes.
using byte_source = std::function<io_result(char*, std::size_t)>;
using byte_sink = std::function<io_result(const char*, std::size_t)>;

#endif
