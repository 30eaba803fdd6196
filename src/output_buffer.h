#ifndef RECECHO_OUTPUT_BUFFER_H
#define RECECHO_OUTPUT_BUFFER_H

#include <cassert>
#include <cstddef>
#include <streambuf>
#include <vector>

#include "io_result.h"

// Output stream buffer over a sink of bytes. Nothing is written until the
// buffer fills, is flushed or goes; a failed write is kept, and every write
// after it fails too, so the stream goes bad and stays bad.
class output_buffer final : public std::streambuf {
 public:
  // size must not be 0.
  explicit output_buffer(byte_sink write, std::size_t size = 1 << 17);
  // Writes what it still holds; a failure then is for whoever flushed last
  // to have seen.
  ~output_buffer() override;
  output_buffer(const output_buffer&) = delete;
  output_buffer& operator=(const output_buffer&) = delete;

  // Room in the buffer, for writing in place: next() is where the next
  // byte goes, and produce(n) takes the n bytes written there, n <= room().
  std::size_t room() const {
    return static_cast<std::size_t>(epptr() - pptr());
  }
  char* next() const { return pptr(); }
  void produce(int n) {
    assert(n >= 0 && static_cast<std::size_t>(n) <= room());
    pbump(n);
  }

  // The system's code for the failed write (errno, or Windows' own code),
  // -1 for a failure that named none, 0 if none failed.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool drain();

  byte_sink write_;
  std::vector<char> buf_;
  int error_ = 0;
  bool failed_ = false;
};

#endif
