#include "input_buffer.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "line_count.h"
#include "record_scan.h"
#include "white_space.h"

namespace {

char* skip_space(char* p, const char* e) {
  return p + (skip_white_space(p, e) - p);
}

}  // namespace

input_buffer::input_buffer(source read, std::ostream* tie, std::size_t size)
    : read_(std::move(read)), tie_(tie), buf_(size) {
  if (size == 0) throw std::invalid_argument("input_buffer: size 0");
  setg(buf_.data(), buf_.data(), buf_.data());
}

// Goes on looking for the two bytes since the mark through the get area;
// where none is found yet, the search goes on from the end.
void input_buffer::search() {
  if (scan_ != nullptr) {
    char* const p = skip_space(scan_, egptr());
    scan_ = p;
    if (p == egptr()) return;
    first_ = {base_ + (p - eback()), static_cast<unsigned char>(*p), 0, 0};
    scan_ = nullptr;
    scan_second_ = p + 1;
  }
  if (scan_second_ != nullptr) {
    char* const p = skip_space(scan_second_, egptr());
    scan_second_ = p;
    if (p == egptr()) return;
    second_ = {base_ + (p - eback()), static_cast<unsigned char>(*p), 0, 0};
    scan_second_ = nullptr;
  }
}

input_buffer::byte_at input_buffer::first_since_mark() {
  search();
  if (scan_ != nullptr) return {-1, 0, 0, 0};
  return first_;
}

input_buffer::byte_at input_buffer::second_since_mark() {
  search();
  if (scan_ != nullptr || scan_second_ != nullptr) return {-1, 0, 0, 0};
  return second_;
}

input_buffer::byte_at input_buffer::last_graph() const {
  if (graph_ == nullptr) return last_graph_;
  byte_at b = last_graph_;
  b.line = 1 + lines_ + count_lines(eback(), graph_);
  b.column = column_at(graph_);
  return b;
}

std::int64_t input_buffer::column_at(const char* p) const {
  if (const char* const end = last_line_end(eback(), p)) return p - end;
  return base_ + (p - eback()) - line_start_ + 1;
}

int input_buffer::previous() const {
  return gptr() != eback() ? static_cast<unsigned char>(gptr()[-1]) : previous_;
}

std::int64_t input_buffer::line() const {
  const auto here = count_lines(eback(), gptr());
  std::int64_t n = 1 + lines_ + here;
  if (ended_ && last_was_newline_) --n;
  return n;
}

// Takes what the diagnostics need from the get area before it goes.
void input_buffer::retire() {
  char* p = eback();
  char* const end = egptr();
  search();
  // The searches still open go on into the next refill.
  if (scan_ != nullptr) scan_ = buf_.data();
  if (scan_second_ != nullptr) scan_second_ = buf_.data();
  // The last line end, found once: most often it tells the column of the
  // last graph as well, with no second search.
  const char* const last_end = last_line_end(p, end);
  if (graph_ != nullptr) {
    lines_ += count_lines(p, graph_);
    last_graph_.line = 1 + lines_;
    last_graph_.column = last_end == nullptr
                             ? base_ + (graph_ - eback()) - line_start_ + 1
                         : last_end < graph_ ? graph_ - last_end
                                             : column_at(graph_);
    p = graph_;
    graph_ = nullptr;
  }
  lines_ += count_lines(p, end);
  if (last_end != nullptr) line_start_ = base_ + (last_end - eback()) + 1;
  if (end != eback()) previous_ = static_cast<unsigned char>(end[-1]);
  base_ += end - eback();
}

input_buffer::int_type input_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  retire();
  char* const b = buf_.data();
  setg(b, b, b);
  if (tie_ != nullptr) {
    tie_->flush();
    // Once output has failed there is no point in reading on.
    if (!*tie_) {
      ended_ = true;
      return traits_type::eof();
    }
  }
  const io_result r = read_(b, buf_.size());
  if (r.count <= 0) {
    if (r.count < 0) error_ = r.error != 0 ? r.error : -1;
    ended_ = true;
    return traits_type::eof();
  }
  char* const end = b + r.count;
  last_was_newline_ = end[-1] == '\n';
  for (char* p = end; p != b; --p) {
    if (!is_space(static_cast<unsigned char>(p[-1]))) {
      graph_ = p - 1;
      last_graph_ = {base_ + (graph_ - b), static_cast<unsigned char>(*graph_),
                     0, 0};
      break;
    }
  }
  setg(b, b, end);
  return traits_type::to_int_type(*b);
}
