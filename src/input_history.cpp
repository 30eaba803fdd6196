#include "input_history.h"

#include <cassert>

#include "line_count.h"
#include "space_search.h"

namespace {

int value_at(const char* p) { return static_cast<unsigned char>(*p); }

}  // namespace

// The refill's line ends counted, its last line end and its last graph
// found, once: from the end, each search stops at what it looks for, and
// the last line end is not looked for in a refill that has none.
void input_history::take(const char* end) {
  assert(end_ == start_ && end >= start_);  // once for each refill
  end_ = end;
  lines_here_ = count_lines(start_, end);
  last_end_ = lines_here_ != 0 ? last_line_end(start_, end) : nullptr;
  if (const char* const g = ::last_graph(start_, end)) {
    graph_ = {offset(g), value_at(g),
              1 + lines_ + lines_here_ - count_lines(g, end), column(g)};
  }
}

void input_history::retire(const char* start) {
  search();
  lines_ += lines_here_;
  lines_here_ = 0;
  if (last_end_ != nullptr) line_start_ = offset(last_end_) + 1;
  if (end_ != start_) previous_ = value_at(end_ - 1);
  base_ += end_ - start_;
  start_ = start;
  end_ = start;
  last_end_ = nullptr;
  // A search still open goes on into the next refill.
  if (found_ < 2) search_ = start;
}

void input_history::search() {
  if (mark_ != nullptr) {
    search_ = mark_;
    found_ = 0;
    mark_ = nullptr;
  }
  while (found_ < 2) {
    assert(search_ >= start_ && search_ <= end_);
    // Past the last graph there is nothing to find: a refill of white
    // space alone is not searched again.
    if (graph_.at < offset(search_)) {
      search_ = end_;
      return;
    }
    const char* const p = skip_white_space(search_, end_);
    search_ = p;
    if (p == end_) return;
    since_[found_++] = {offset(p), value_at(p), 0, 0};
    search_ = p + 1;
  }
}

input_history::byte_at input_history::since_mark(int k) {
  search();
  return found_ > k ? since_[k] : byte_at{-1, 0, 0, 0};
}

std::int64_t input_history::line(const char* p) const {
  assert(p >= start_ && p <= end_);
  std::int64_t n = 1 + lines_ + count_lines(start_, p);
  if (finished_ && p == end_ && before(p) == '\n') --n;
  return n;
}

std::int64_t input_history::column(const char* p) const {
  assert(p >= start_ && p <= end_);
  // The refill's last line end is the last before p, if it lies before p;
  // with none, there is none to look for.
  const char* const end = last_end_ == nullptr ? nullptr
                          : last_end_ < p      ? last_end_
                                               : last_line_end(start_, p);
  if (end != nullptr) return p - end;
  return offset(p) - line_start_ + 1;
}

int input_history::before(const char* p) const {
  assert(p >= start_ && p <= end_);
  return p != start_ ? value_at(p - 1) : previous_;
}
