#ifndef RECECHO_CRLF_TRANSLATION_H
#define RECECHO_CRLF_TRANSLATION_H

#include <cstddef>
#include <utility>
#include <vector>

#include "io_result.h"
#include "processor.h"

// A Windows console program's text mode, done by the program itself over a
// descriptor in binary mode, with the bytes the C runtime's text mode gives:
// the runtime's own translation hands output on in pieces of about 2 KiB
// and costs more than the program's work on a record.

// Input: the first Ctrl-Z ends the input for good, and CR LF reads as LF,
// also where a read ends between the two. A CR not followed by LF stays.
class text_reader {
 public:
  explicit text_reader(byte_source raw) : raw_(std::move(raw)) {}

  // One read of at most n bytes of text, n at least 2 (a CR held back from
  // the last read takes a byte of the next). Reads again when a read gave
  // no text but was not the end, so 0 means the end, as for any source.
  io_result read(char* p, std::size_t n);

 private:
  byte_source raw_;
  bool cr_ = false;      // the last read ended in a CR: its next byte decides
  bool ended_ = false;   // a Ctrl-Z or the end of the input was met
  bool failed_ = false;  // a read failed behind a held CR: said next time
  int error_ = 0;
};

// Output: each LF goes out as CR LF, a block of the caller's in one write.
class text_writer {
 public:
  // block: the most one write takes; staged here, its line ends doubled.
  explicit text_writer(byte_sink raw, std::size_t block = std::size_t{1} << 17)
      : raw_(std::move(raw)), staged_(2 * block) {}

  // One write of at most n bytes; returns how many of them went out. A
  // system write that takes part of the staged bytes counts only the bytes
  // whose text went out whole (an LF whose CR went out alone is owed).
  io_result write(const char* p, std::size_t n);

 private:
  byte_sink raw_;
  std::vector<char> staged_;
  bool cr_sent_ = false;  // the CR of the next byte, an LF, went out
};

// The translation's steps, each with SSE2 (x86 only) and in portable code.
// The first CR or Ctrl-Z in [s, end), or end.
using cr_or_ctrl_z_search = char*(char* s, const char* end);
// The bytes from s up to the first CR or Ctrl-Z (or end) moved down to q,
// q <= s; where both ended.
struct moved_text {
  char* s;
  char* q;
};
using plain_move = moved_text(char* s, char* q, const char* end);
// An LF written as CR LF, from [s, end) into q, which has room for twice
// as many bytes; where both ended.
struct text_copy {
  const char* s;
  char* q;
};
using line_copy = text_copy(const char* s, const char* end, char* q);

#endif
