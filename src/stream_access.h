#ifndef RECECHO_STREAM_ACCESS_H
#define RECECHO_STREAM_ACCESS_H

#include <climits>
#include <cstddef>
#include <streambuf>

// Reach a stream buffer's get and put areas from outside it. A protected
// member named through a class derived from std::streambuf can be called on
// any stream buffer, which lets the record operators work on the buffer's
// bytes directly instead of through one call per byte.
struct stream_access : std::streambuf {
  static char* next_in(std::streambuf& b) {
    return (b.*&stream_access::gptr)();
  }
  static char* end_in(std::streambuf& b) {
    return (b.*&stream_access::egptr)();
  }
  // Moves the get pointer up to to, in steps gbump's int can take.
  static void consume(std::streambuf& b, char* to) {
    std::ptrdiff_t n = to - next_in(b);
    for (; n > INT_MAX; n -= INT_MAX) (b.*&stream_access::gbump)(INT_MAX);
    (b.*&stream_access::gbump)(static_cast<int>(n));
  }
  static char* next_out(std::streambuf& b) {
    return (b.*&stream_access::pptr)();
  }
  static char* end_out(std::streambuf& b) {
    return (b.*&stream_access::epptr)();
  }
  static void produce(std::streambuf& b, char* to) {
    (b.*&stream_access::pbump)(static_cast<int>(to - next_out(b)));
  }
};

#endif
