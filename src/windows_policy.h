#ifndef RECECHO_WINDOWS_POLICY_H
#define RECECHO_WINDOWS_POLICY_H

#include <cstddef>
#include <cstdint>

#include "io_result.h"

// What the Windows layer (platform_windows.cpp) decides from what the
// system and the C runtime said, apart from the calls that ask them, so
// that every build tests it. The system's values are Windows' own, checked
// against its headers there.
namespace windows_policy {

using dword = std::uint32_t;

constexpr dword error_success = 0;
constexpr dword error_invalid_handle = 6;
constexpr dword error_invalid_parameter = 87;
constexpr dword error_disk_full = 112;

constexpr dword file_type_unknown = 0;
constexpr dword file_type_disk = 1;
constexpr dword file_type_char = 2;
constexpr dword file_type_pipe = 3;

constexpr dword std_input_handle = static_cast<dword>(-10);
constexpr dword std_output_handle = static_cast<dword>(-11);

constexpr int o_text = 0x4000;
constexpr int o_binary = 0x8000;

// The error of a runtime call that failed, from the system's last error
// taken right after it and errno: the system's code when it gave one; else
// the runtime found the fault itself, a descriptor that is not open or a
// write taken in part, or not at all, with no error (a disk filling up).
int failure(dword code, int errno_value, bool writing);

// A WriteFile of asked bytes to standard output that succeeded, having
// taken written of them. A pipe that takes part of a write fails at the
// next one, with the system's words for that; a write that took nothing,
// or a file that took part, is a disk filling up.
io_result write_taken(dword written, std::size_t asked, bool file);

// The mode a descriptor of this type is put in, for the program's own text
// mode: binary on a file or a pipe; 0 (the runtime's text mode kept) on a
// console or another device, or a handle not open.
int own_text_mode(dword file_type);

// Whether standard input is a console, given the console test of a
// standard handle (GetStdHandle's argument): the input's handle decides,
// whatever the output is, as the size of a read follows it (read_size).
template <class IsConsole>
bool console_input(IsConsole is_console) {
  return is_console(std_input_handle);
}

}  // namespace windows_policy

#endif
