/*
 * Hands out a byte source's input one refill at a time: underflow retires the old bytes from the
 * history, flushes the tie, reads, then gives the history the new ones. Once finish has run, the
 * source is not asked again.
 */
#include "input_buffer.h"

#include <cassert>
#include <stdexcept>
#include <utility>

input_buffer::input_buffer(byte_source read, std::ostream* tie,
                           std::size_t size)
    : read_(std::move(read)), tie_(tie), buf_(size), history_(buf_.data()) {
  if (size == 0) throw std::invalid_argument("input_buffer: size 0");
  setg(buf_.data(), buf_.data(), buf_.data());
}

input_buffer::int_type input_buffer::finish() {
  ended_ = true;
  history_.finish();
  return traits_type::eof();
}

bool input_buffer::refill() {
  assert(gptr() == egptr() && !thrown_);
  try {
    return !traits_type::eq_int_type(underflow(), traits_type::eof());
  } catch (...) {
    // Kept for underflow, which clears it as it rethrows, so it is thrown once.
    thrown_ = std::current_exception();
    return false;
  }
}

input_buffer::int_type input_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  if (ended_) return traits_type::eof();
  char* const b = buf_.data();
  history_.retire(b);
  // Moves with the history's start, so position() still holds if the flush or read throws.
  setg(b, b, b);
  if (tie_ != nullptr) {
    tie_->flush();
    // Once output has failed there is no point in reading on.
    if (!*tie_) return finish();
  }
  const io_result r = read_(b, buf_.size());
  if (r.count <= 0) {
    // A failure without a code becomes -1, since error() gives 0 for none.
    if (r.count < 0) error_ = r.error != 0 ? r.error : -1;
    return finish();
  }
  assert(static_cast<std::size_t>(r.count) <= buf_.size());
  char* const end = b + r.count;
  history_.take(end);
  setg(b, b, end);
  return traits_type::to_int_type(*b);
}
