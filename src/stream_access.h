#ifndef RECECHO_STREAM_ACCESS_H
#define RECECHO_STREAM_ACCESS_H

#include <streambuf>

// Reach a stream buffer's get and put areas from outside it. A protected
// member named through a class derived from std::streambuf can be called on
// any stream buffer, which lets the record operators work on the buffer's
// bytes directly instead of through one call per byte. None of these calls
// is virtual.
struct stream_access : std::streambuf {
  static char* next_in(std::streambuf& b) {
    return (b.*&stream_access::gptr)();
  }
  static char* end_in(std::streambuf& b) {
    return (b.*&stream_access::egptr)();
  }
  // Moves the get pointer to p, within the get area (by any distance,
  // where gbump takes an int).
  static void set_next_in(std::streambuf& b, char* p) {
    (b.*&stream_access::setg)((b.*&stream_access::eback)(), p, end_in(b));
  }
  static char* next_out(std::streambuf& b) {
    return (b.*&stream_access::pptr)();
  }
  static char* end_out(std::streambuf& b) {
    return (b.*&stream_access::epptr)();
  }
  static void produce(std::streambuf& b, int n) {
    (b.*&stream_access::pbump)(n);
  }
};

#endif
