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
// is visible before the wait. It also keeps what a diagnostic needs, at the
// cost of a little work per refill: the line and column reached, the first
// two bytes that are not white space since a mark, and the last such byte
// read. Lines end at '\n'; a column is a byte's 1-based place in its line.
class input_buffer final : public std::streambuf {
 public:
  using source = std::function<io_result(char*, std::size_t)>;

  // size must not be 0.
  explicit input_buffer(source read, std::ostream* tie = nullptr,
                        std::size_t size = 1 << 17);

  // The bytes read and not yet handed out, for reading in place; move_to
  // hands out those before p, which must lie in [next(), end()].
  const char* next() const { return gptr(); }
  const char* end() const { return egptr(); }
  void move_to(const char* p) { setg(eback(), gptr() + (p - gptr()), egptr()); }

  // A byte of the input: its offset (-1 for none), value, line and column.
  struct byte_at {
    std::int64_t at;
    int value;
    std::int64_t line;
    std::int64_t column;
  };

  // Starts looking for the next byte that is not white space from here on.
  void mark() { scan_ = gptr(); }
  // The first byte since the mark that is not white space, if one has been
  // read; its line and column are not kept.
  byte_at first_since_mark();
  // The first byte after that one that is not white space, likewise.
  byte_at second_since_mark();
  // The last byte read from the source that is not white space.
  byte_at last_graph() const;
  // The byte before the next unread one, -1 before the first.
  int previous() const;
  // Bytes handed out so far.
  std::int64_t position() const { return base_ + (gptr() - eback()); }
  // Line of the next unread byte; once the input has ended, of its last byte.
  std::int64_t line() const;
  // Column of the next unread byte.
  std::int64_t column() const { return column_at(gptr()); }
  // errno value of a failed read, 0 if none failed.
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  void search();
  std::int64_t column_at(const char* p) const;
  void retire();

  source read_;
  std::ostream* tie_;
  std::vector<char> buf_;
  std::int64_t base_ = 0;        // offset of eback()
  std::int64_t lines_ = 0;       // line ends before eback()
  char* scan_ = nullptr;         // where the search since the mark goes on
  byte_at first_{-1, 0, 0, 0};   // found since the mark, once scan_ is null
  char* scan_second_ = nullptr;  // likewise, for the byte after first_
  byte_at second_{-1, 0, 0, 0};
  std::int64_t line_start_ = 0;  // offset of the first byte of eback()'s line
  char* graph_ = nullptr;        // the last graph, while it is in the get area
  byte_at last_graph_{-1, 0, 0, 0};
  int previous_ = -1;   // the last byte before eback()
  bool ended_ = false;  // the end stays: a terminal is not read again
  bool last_was_newline_ = false;
  int error_ = 0;
};

#endif
