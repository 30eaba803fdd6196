#ifndef RECECHO_INPUT_BUFFER_H
#define RECECHO_INPUT_BUFFER_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <ostream>
#include <streambuf>
#include <vector>

#include "input_history.h"
#include "io_result.h"

// Input stream buffer over a source of bytes. It refills with one read
// call, and just before that call (the only time the program can wait for
// input) it flushes the output stream tied to it, so whatever was written
// is visible before the wait. Each refill's bytes go to its history, which
// keeps what a diagnostic needs.
class input_buffer final : public std::streambuf {
 public:
  // size must not be 0.
  explicit input_buffer(byte_source read, std::ostream* tie = nullptr,
                        std::size_t size = 1 << 17);

  // The bytes read and not yet handed out, for reading in place; move_to
  // hands out those before p, which must lie in [next(), end()].
  const char* next() const { return gptr(); }
  const char* end() const { return egptr(); }
  void move_to(const char* p) {
    assert(p >= gptr() && p <= egptr());
    setg(eback(), gptr() + (p - gptr()), egptr());
  }

  // Once next() has reached end(): reads the next bytes as underflow does,
  // for a caller reading in place; false at the end of the input. What the
  // source or the tie's flush throws is kept, and thrown by the next
  // underflow instead: the standard extraction that then takes over meets
  // it just where it would have, with the source asked no more often.
  bool refill();

  // Starts looking for the next bytes that are not white space from here.
  void mark() { history_.mark(gptr()); }
  input_history& history() { return history_; }
  // Bytes handed out so far.
  std::int64_t position() const { return history_.offset(gptr()); }
  // The system's code for a failed read (errno, or Windows' own code), -1
  // for a failure that named none, 0 if none failed.
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int_type finish();

  byte_source read_;
  std::ostream* tie_;
  std::vector<char> buf_;  // exactly size bytes: nothing is read past them
  input_history history_;
  std::exception_ptr thrown_;  // by a refill, for the next underflow
  bool ended_ = false;         // the end stays: a terminal is not read again
  int error_ = 0;
};

#endif
