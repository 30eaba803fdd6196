#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform.h"

// The C runtime's descriptors stay in text mode, as a console program's do:
// CR LF reads as LF, Ctrl-Z ends the input, and LF is written as CR LF.

namespace {

unsigned clamp(std::size_t n) {
  return n > INT_MAX ? static_cast<unsigned>(INT_MAX)
                     : static_cast<unsigned>(n);
}

}  // namespace

io_result read_input(char* p, std::size_t n) {
  for (;;) {
    const int r = _read(0, p, clamp(n));
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

io_result write_output(const char* p, std::size_t n) {
  for (;;) {
    const int r = _write(1, p, clamp(n));
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

std::string error_text(int error) { return std::strerror(error); }

bool input_is_console() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
