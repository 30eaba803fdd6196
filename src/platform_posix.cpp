/*
 * Reads and writes descriptors 0 and 1, each in a loop that tries again for as long as retry()
 * finds the failure a passing one.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace {

// A descriptor left non-blocking by whoever started us is waited on, not
// reported as an error.
bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  // No timeout; a hang-up also ends the wait, and the next read or write reports it.
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool retry(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return wait_for(fd, events);
  return false;
}

}  // namespace

io_result read_input(char* p, std::size_t n) {
  for (;;) {
    const ssize_t r = read(STDIN_FILENO, p, n);
    if (r >= 0) return {r, 0};
    // When the wait itself failed, errno is poll's by now, and that is the error given.
    if (!retry(STDIN_FILENO, POLLIN)) return {-1, errno};
  }
}

io_result write_output(const char* p, std::size_t n) {
  for (;;) {
    const ssize_t r = write(STDOUT_FILENO, p, n);
    if (r >= 0) return {r, 0};
    if (!retry(STDOUT_FILENO, POLLOUT)) return {-1, errno};
  }
}

std::string error_text(int error) { return std::strerror(error); }

bool input_is_console() { return isatty(STDIN_FILENO) == 1; }
