#include "input_buffer.h"

#include <algorithm>
#include <utility>

input_buffer::input_buffer(source read, std::ostream* tie, std::size_t size)
    : read_(std::move(read)), tie_(tie), buf_(size) {
  setg(buf_.data(), buf_.data(), buf_.data());
}

bool input_buffer::skip_space() {
  for (;;) {
    char* p = gptr();
    char* const end = egptr();
    while (p != end && is_space(static_cast<unsigned char>(*p))) ++p;
    setg(eback(), p, end);
    if (p != end) return true;
    if (traits_type::eq_int_type(underflow(), traits_type::eof())) return false;
  }
}

std::int64_t input_buffer::line() const {
  const auto here = std::count(eback(), gptr(), '\n');
  std::int64_t n = 1 + lines_ + here;
  if (ended_ && last_was_newline_) --n;
  return n;
}

input_buffer::int_type input_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  lines_ += std::count(eback(), egptr(), '\n');
  base_ += egptr() - eback();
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
      last_graph_ = base_ + (p - 1 - b);
      break;
    }
  }
  setg(b, b, end);
  return traits_type::to_int_type(*b);
}
