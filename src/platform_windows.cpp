#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "crlf_translation.h"
#include "platform.h"
#include "windows_policy.h"

// Standard input and output read and write text, as a console program's
// do: CR LF reads as LF, Ctrl-Z ends the input, and LF is written as CR
// LF. A console (or another device) keeps the C runtime's text mode; a
// file or a pipe is put in binary mode and translated by the program
// (crlf_translation.h), which writes its output buffer's blocks whole where the
// runtime would hand them on in pieces of about 2 KiB. A build with
// RECECHO_CRT_TEXT_MODE keeps the runtime's text mode everywhere, for the
// tests to hold the two against each other.
//
// An error is carried as the system's code, not as errno: the runtime
// folds codes it has no errno for (a pipe being closed, among others) into
// EINVAL, whose text names nothing a user can act on.

namespace {

unsigned clamp(std::size_t n) {
  return n > INT_MAX ? static_cast<unsigned>(INT_MAX)
                     : static_cast<unsigned>(n);
}

namespace policy = windows_policy;

// The decisions' values are the system's.
static_assert(policy::error_success == ERROR_SUCCESS);
static_assert(policy::error_invalid_handle == ERROR_INVALID_HANDLE);
static_assert(policy::error_invalid_parameter == ERROR_INVALID_PARAMETER);
static_assert(policy::error_disk_full == ERROR_DISK_FULL);
static_assert(policy::file_type_unknown == FILE_TYPE_UNKNOWN);
static_assert(policy::file_type_disk == FILE_TYPE_DISK);
static_assert(policy::file_type_char == FILE_TYPE_CHAR);
static_assert(policy::file_type_pipe == FILE_TYPE_PIPE);
static_assert(policy::std_input_handle == STD_INPUT_HANDLE);
static_assert(policy::std_output_handle == STD_OUTPUT_HANDLE);
static_assert(policy::o_text == _O_TEXT && policy::o_binary == _O_BINARY);

// Why a runtime call failed, from the system's last error taken right after
// it (before errno, whose lookup may reset it).
int failure(DWORD code, bool writing) {
  return policy::failure(code, errno, writing);
}

io_result raw_read(char* p, std::size_t n) {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int r = _read(0, p, clamp(n));
    const DWORD code = GetLastError();
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, failure(code, false)};
  }
}

io_result raw_write(const char* p, std::size_t n) {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int r = _write(1, p, clamp(n));
    const DWORD code = GetLastError();
    if (r >= 0) return {r, 0};
    if (errno != EINTR) return {-1, failure(code, true)};
  }
}

// The system's handle under descriptor 0 or 1, as the runtime took it.
HANDLE handle(int fd) {
  return GetStdHandle(fd == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

// Whether descriptor fd (0 or 1) is a file or a pipe, now in binary mode:
// its type then, else FILE_TYPE_UNKNOWN.
DWORD own_text_mode([[maybe_unused]] int fd) {
#ifdef RECECHO_CRT_TEXT_MODE
  return FILE_TYPE_UNKNOWN;
#else
  const HANDLE h = handle(fd);
  // Not open: reported as before.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
  const DWORD type = GetFileType(h);
  const int mode = policy::own_text_mode(type);
  if (mode == 0) return FILE_TYPE_UNKNOWN;
  return _setmode(fd, mode) != -1 ? type : FILE_TYPE_UNKNOWN;
#endif
}

// A write of the program's own text straight to the system, which tells
// how much of a large write it took, where the runtime's _write may report
// a write taken in part as failed with no error (wine's does): a pipe whose
// reader went away after taking part of it fails at the next write, with
// the system's words for that. A file that takes part of a write is, as
// failure() says, a disk filling up.
io_result system_write(const char* p, std::size_t n, bool file) {
  DWORD written = 0;
  if (WriteFile(handle(1), p, clamp(n), &written, nullptr) == 0) {
    return {-1, failure(GetLastError(), true)};
  }
  return policy::write_taken(written, n, file);
}

}  // namespace

io_result read_input(char* p, std::size_t n) {
  static std::optional<text_reader> own =
      own_text_mode(0) != FILE_TYPE_UNKNOWN
          ? std::optional<text_reader>(raw_read)
          : std::nullopt;
  return own ? own->read(p, n) : raw_read(p, n);
}

io_result write_output(const char* p, std::size_t n) {
  static std::optional<text_writer> own = [] {
    const DWORD type = own_text_mode(1);
    if (type == FILE_TYPE_UNKNOWN) return std::optional<text_writer>();
    const bool file = type == FILE_TYPE_DISK;
    return std::optional<text_writer>([file](const char* q, std::size_t k) {
      return system_write(q, k, file);
    });
  }();
  return own ? own->write(p, n) : raw_write(p, n);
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
  return policy::console_input([](DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
  });
}
