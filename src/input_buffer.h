#ifndef RECECHO_INPUT_BUFFER_H
#define RECECHO_INPUT_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <vector>

#include "platform.h"

// Input stream buffer over a source of bytes. It refills with one read
// call, and just before that call (the only time the program can wait for
// input) it flushes the output stream tied to it, so whatever was written
// is visible before the wait. It also keeps what the diagnostics need: the
// line reached and where the last non-space byte came.
class input_buffer : public std::streambuf {
 public:
  using source = std::function<io_result(char*, std::size_t)>;

  explicit input_buffer(source read, std::ostream* tie = nullptr,
                        std::size_t size = 1 << 17);

  // Skips classic white space; false once the input has ended (or failed).
  bool skip_space();
  // Bytes handed out so far.
  std::int64_t position() const { return base_ + (gptr() - eback()); }
  // Offset of the last non-space byte read from the source, -1 if none.
  std::int64_t last_graph() const { return last_graph_; }
  // Line of the next unread byte; once the input has ended, of its last byte.
  std::int64_t line() const;
  // errno value of a failed read, 0 if none failed.
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  source read_;
  std::ostream* tie_;
  std::vector<char> buf_;
  std::int64_t base_ = 0;   // offset of eback()
  std::int64_t lines_ = 0;  // line ends before eback()
  std::int64_t last_graph_ = -1;
  bool ended_ = false;  // the end stays: a terminal is not read again
  bool last_was_newline_ = false;
  int error_ = 0;
};

#endif
