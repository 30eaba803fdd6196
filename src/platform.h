#ifndef RECECHO_PLATFORM_H
#define RECECHO_PLATFORM_H

#include <cstddef>
#include <string>

#include "io_result.h"

// The only operating-system services the program uses: reading standard
// input and writing standard output.

// One read of at most n bytes from standard input; retries interruptions.
io_result read_input(char* p, std::size_t n);
// One write of at most n bytes to standard output; retries interruptions.
io_result write_output(const char* p, std::size_t n);
// The system's message for an error of an io_result.
std::string error_text(int error);

// Whether standard input is a console (a terminal).
bool input_is_console();

// How much one read of standard input asks for. Windows 7 and older serve
// console reads from a 64 KiB heap shared with the console's writes and
// fail larger requests, so a console gets reads every system serves;
// redirected input gets large ones, for fewer system calls.
constexpr std::size_t read_size(bool console) {
  return console ? std::size_t{16} << 10 : std::size_t{128} << 10;
}

#endif
