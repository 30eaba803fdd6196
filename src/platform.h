#ifndef RECECHO_PLATFORM_H
#define RECECHO_PLATFORM_H

#include <cstddef>
#include <string>

// The only operating-system services the program uses: reading standard
// input and writing standard output.
struct io_result {
  std::ptrdiff_t count;  // bytes moved; 0 at end of input; -1 on error
  int error;             // errno value when count is -1
};

// One read of at most n bytes from standard input; retries interruptions.
io_result read_input(char* p, std::size_t n);
// One write of at most n bytes to standard output; retries interruptions.
io_result write_output(const char* p, std::size_t n);
// The system's message for an errno value.
std::string error_text(int error);

#endif
