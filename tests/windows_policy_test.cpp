#include "windows_policy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform.h"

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
      {10, 10, true, {10, 0}},
      {10, 10, false, {10, 0}},
      {4, 10, false, {4, 0}},    // a pipe: the rest is written again
      {4, 10, true, {-1, 112}},  // a file: the disk is full
      {0, 10, false, {-1, 112}},
      {0, 10, true, {-1, 112}},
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

}  // namespace
