#include "windows_policy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#endif

namespace {

namespace policy = windows_policy;

TEST(WindowsPolicy, AFailuresError) {
  const struct {
    policy::dword code;
    int errno_value;
    bool writing;
    int error;
  } cases[] = {
      {5, EACCES, false, 5},  // the system's code when it gave one
      {232, EINVAL, true, 232},
      {policy::error_success, EBADF, false, 6},  // a descriptor not open
      {policy::error_success, EBADF, true, 6},
      {policy::error_success, EINVAL, false, 87},
      {policy::error_success, 0, true, 112},  // taken in part: a full disk
      {policy::error_success, EINVAL, true, 112},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(policy::failure(c.code, c.errno_value, c.writing), c.error)
        << c.code << " " << c.errno_value << " " << c.writing;
  }
}

TEST(WindowsPolicy, AWriteTakenInPartOrNotAtAll) {
  const struct {
    policy::dword written;
    std::size_t asked;
    bool file;
    io_result r;
  } cases[] = {
      {10, 10, true, {10, 0}},   {10, 10, false, {10, 0}},
      {4, 10, false, {4, 0}},    // a pipe: the rest is written again
      {4, 10, true, {-1, 112}},  // a file: the disk is full
      {0, 10, false, {-1, 112}}, {0, 10, true, {-1, 112}},
  };
  for (const auto& c : cases) {
    const io_result r = policy::write_taken(c.written, c.asked, c.file);
    EXPECT_EQ(r.count, c.r.count) << c.written << " of " << c.asked;
    EXPECT_EQ(r.error, c.r.error) << c.written << " of " << c.asked;
  }
}

TEST(WindowsPolicy, BinaryModeOnAFileOrAPipeAlone) {
  EXPECT_EQ(policy::own_text_mode(policy::file_type_disk), policy::o_binary);
  EXPECT_EQ(policy::own_text_mode(policy::file_type_pipe), policy::o_binary);
  EXPECT_EQ(policy::own_text_mode(policy::file_type_char), 0);
  EXPECT_EQ(policy::own_text_mode(policy::file_type_unknown), 0);
}

TEST(WindowsPolicy, TheInputsConsoleDecidesTheReadSize) {
  for (const policy::dword console :
       {policy::std_input_handle, policy::std_output_handle}) {
    std::string asked;
    const bool input = policy::console_input([&](policy::dword which) {
      asked += which == policy::std_input_handle ? "input" : "other";
      return which == console;
    });
    EXPECT_EQ(asked, "input");
    EXPECT_EQ(read_size(input),
              console == policy::std_input_handle ? 16u << 10 : 128u << 10);
  }
}

#ifdef _WIN32
// The layer itself, on the system (under wine in CI). Each test is a
// process of its own (CTest runs them so): the layer decides on a
// descriptor's first use, for the run.

// Descriptor fd and its standard handle on another open file, until the
// end of the scope.
class redirected {
 public:
  redirected(int fd, std::FILE* to)
      : fd_(fd),
        which_(fd == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE),
        saved_(_dup(fd)),
        saved_handle_(GetStdHandle(which_)) {
    _dup2(_fileno(to), fd);
    SetStdHandle(which_, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
  ~redirected() {
    _dup2(saved_, fd_);
    _close(saved_);
    SetStdHandle(which_, saved_handle_);
  }
  redirected(const redirected&) = delete;
  redirected& operator=(const redirected&) = delete;

 private:
  int fd_;
  DWORD which_;
  int saved_;
  HANDLE saved_handle_;
};

// A file's input is translated once, by the program: the runtime's text
// mode would first take the CR before an LF of CR CR LF.
TEST(WindowsLayer, AFilesInputInBinaryModeTranslatedOnce) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::string raw = "a\r\r\nb 1\r\n";
  std::fwrite(raw.data(), 1, raw.size(), f);
  std::rewind(f);
  std::string text;
  int mode;
  {
    const redirected in(0, f);
    char b[64];
    for (io_result r; (r = read_input(b, sizeof b)).count > 0;) {
      text.append(b, static_cast<std::size_t>(r.count));
    }
    mode = _setmode(0, _O_BINARY);  // the mode it was in
  }
  std::fclose(f);
  EXPECT_EQ(text, "a\r\nb 1\n");
  EXPECT_EQ(mode, _O_BINARY);
}

TEST(WindowsLayer, AFilesOutputInBinaryModeTranslatedOnce) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  io_result r;
  int mode;
  {
    const redirected out(1, f);
    r = write_output("a  1\n\n", 6);
    mode = _setmode(1, _O_BINARY);
  }
  std::rewind(f);
  char b[16];
  const std::size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  EXPECT_EQ(r.count, 6);
  EXPECT_EQ(std::string(b, n), "a  1\r\n\r\n");
  EXPECT_EQ(mode, _O_BINARY);
}

// A descriptor not open: the runtime fails it itself, with no system error.
TEST(WindowsLayer, AClosedOutputIsAnInvalidHandle) {
  std::fflush(stdout);
  const int saved = _dup(1);
  const HANDLE saved_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  _close(1);
  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  const io_result r = write_output("a  1\n", 5);
  _dup2(saved, 1);
  _close(saved);
  SetStdHandle(STD_OUTPUT_HANDLE, saved_handle);
  EXPECT_EQ(r.count, -1);
  EXPECT_EQ(r.error, ERROR_INVALID_HANDLE);
}

// A console read asks for the console's size, when the input is the
// console, whatever the output is.
TEST(WindowsLayer, TheInputsConsoleDecidesTheReadSize) {
  const auto open = [](const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  };
  // windows.console runs this with the input at a pseudo-terminal, which
  // wine makes the console.
  HANDLE console_in = open(L"CONIN$");
  DWORD console_mode;
  if (console_in == INVALID_HANDLE_VALUE ||
      GetConsoleMode(console_in, &console_mode) == 0) {
    GTEST_SKIP() << "no console";
  }
  HANDLE console_out = open(L"CONOUT$");
  ASSERT_NE(console_out, INVALID_HANDLE_VALUE);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  const HANDLE saved_in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE saved_out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, console_in);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  const bool console_input = input_is_console();
  SetStdHandle(STD_INPUT_HANDLE, file);
  SetStdHandle(STD_OUTPUT_HANDLE, console_out);
  const bool console_output = input_is_console();
  SetStdHandle(STD_INPUT_HANDLE, saved_in);
  SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
  std::fclose(f);
  CloseHandle(console_in);
  CloseHandle(console_out);
  EXPECT_EQ(read_size(console_input), 16u << 10);
  EXPECT_EQ(read_size(console_output), 128u << 10);
}
#endif

}  // namespace
