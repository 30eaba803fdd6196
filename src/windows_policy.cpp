/*
 * Turns values the system and runtime have already reported into error codes, write results and
 * modes, keeping no state.
 */
#include "windows_policy.h"

#include <cerrno>

namespace windows_policy {

int failure(dword code, int errno_value, bool writing) {
  if (code != error_success) return static_cast<int>(code);
  // Reached only without a system code, so a stale errno never overrides one.
  if (errno_value == EBADF) return static_cast<int>(error_invalid_handle);
  return static_cast<int>(writing ? error_disk_full : error_invalid_parameter);
}

io_result write_taken(dword written, std::size_t asked, bool file) {
  // With 10 of 50 bytes taken, a pipe gives {10, 0} and a file {-1, 112}.
  if (written == 0 || (file && written < asked)) {
    return {-1, static_cast<int>(error_disk_full)};
  }
  return {static_cast<std::ptrdiff_t>(written), 0};
}

int own_text_mode(dword file_type) {
  return file_type == file_type_disk || file_type == file_type_pipe ? o_binary
                                                                    : 0;
}

}  // namespace windows_policy
