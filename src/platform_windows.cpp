#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform.h"

// The C runtime's descriptors stay in text mode, as a console program's do:
// CR LF reads as LF, Ctrl-Z ends the input, and LF is written as CR LF.
//
// An error is carried as the system's code, not as errno: the runtime
// folds codes it has no errno for (a pipe being closed, among others) into
// EINVAL, whose text names nothing a user can act on.

namespace {

unsigned clamp(std::size_t n) {
  return n > INT_MAX ? static_cast<unsigned>(INT_MAX)
                     : static_cast<unsigned>(n);
}

// Why a runtime call failed, from the system's last error taken right after
// it (before errno, whose lookup may reset it). That is clear when the
// runtime found the fault on its own: a descriptor that is not open, or a
// write the system took only in part, or not at all, without an error,
// which is a disk filling up.
int failure(DWORD code, bool writing) {
  if (code != ERROR_SUCCESS) return static_cast<int>(code);
  if (errno == EBADF) return ERROR_INVALID_HANDLE;
  return writing ? ERROR_DISK_FULL : ERROR_INVALID_PARAMETER;
}

}  // namespace

io_result read_input(char* p, std::size_t n) {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int r = _read(0, p, clamp(n));
    const DWORD code = GetLastError();
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, failure(code, false)};
  }
}

io_result write_output(const char* p, std::size_t n) {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int r = _write(1, p, clamp(n));
    const DWORD code = GetLastError();
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, failure(code, true)};
  }
}

// The system's own words for the code, without the line end it puts after
// them, in the code page that a console shows them in: the console's output
// code page whenever the program has a console, standard error redirected or
// not (so that a file of them shows right at that console), and the OEM code
// page, which consoles start in, when it has none. The ANSI code page, which
// differs from both outside the English versions, is never the one.
std::string error_text(int error) {
  wchar_t wide[512];
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, wide, sizeof wide / sizeof *wide, nullptr);
  while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' ||
                   wide[n - 1] == L' ')) {
    --n;
  }
  UINT page = GetConsoleOutputCP();  // 0 without a console
  if (page == 0) page = CP_OEMCP;
  const int size = n == 0
                       ? 0
                       : WideCharToMultiByte(page, 0, wide, static_cast<int>(n),
                                             nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "system error " + std::to_string(error);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(page, 0, wide, static_cast<int>(n), text.data(), size,
                      nullptr, nullptr);
  return text;
}

bool input_is_console() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
