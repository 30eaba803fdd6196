#ifndef RECECHO_INPUT_HISTORY_H
#define RECECHO_INPUT_HISTORY_H

#include <cstdint>

// What a diagnostic needs to know of the input read so far, kept a refill
// at a time so that reading pays nothing for it but a mark per record: the
// lines before the bytes at hand, the last byte that is not white space,
// and the first two such bytes since a mark. Lines end at '\n'; a column
// is a byte's 1-based place in its line; an offset counts bytes from the
// start of the input.
//
// The bytes at hand are the current refill, [start, end): the input
// buffer hands them over with take() once read and retire()s them before
// they are overwritten. The pointers given to the queries lie in them.
class input_history {
 public:
  // A byte of the input: its offset (-1 for none), value, line and column.
  struct byte_at {
    std::int64_t at;
    int value;
    std::int64_t line;
    std::int64_t column;
  };

  explicit input_history(const char* start) : start_(start), end_(start) {}

  // The bytes at hand go; the next refill will be read to start.
  void retire(const char* start);
  // That refill has been read, to end: its bytes, from the start retire()
  // was given, are now the bytes at hand.
  void take(const char* end);
  // The input has ended: nothing will be taken any more.
  void finish() { finished_ = true; }

  // Looks for the next bytes that are not white space from p on. One
  // store, for it is made for every record; the search starts when asked.
  void mark(const char* p) { mark_ = p; }
  // The first byte since the mark that is not white space, if one has been
  // read; its line and column are not kept.
  byte_at first_since_mark() { return since_mark(0); }
  // The first one after that, likewise.
  byte_at second_since_mark() { return since_mark(1); }
  // The last byte read that is not white space.
  const byte_at& last_graph() const { return graph_; }

  std::int64_t offset(const char* p) const { return base_ + (p - start_); }
  // Line of the byte at p; once the input has ended, p at its end is on
  // the line of its last byte.
  std::int64_t line(const char* p) const;
  std::int64_t column(const char* p) const;
  // The byte before p, -1 before the first.
  int before(const char* p) const;

 private:
  void search();
  byte_at since_mark(int k);

  const char* start_;
  const char* end_;
  std::int64_t base_ = 0;           // offset of start_
  std::int64_t lines_ = 0;          // line ends before start_
  std::int64_t lines_here_ = 0;     // line ends at hand
  std::int64_t line_start_ = 0;     // offset of the first byte of start_'s line
  const char* last_end_ = nullptr;  // the last line end at hand, or null
  int previous_ = -1;               // the byte before start_
  bool finished_ = false;

  const char* mark_ = nullptr;    // a mark not yet searched from
  const char* search_ = nullptr;  // where the search since the mark goes on
  int found_ = 2;                 // bytes found since the mark, up to 2
  byte_at since_[2] = {{-1, 0, 0, 0}, {-1, 0, 0, 0}};

  byte_at graph_{-1, 0, 0, 0};
};

#endif
