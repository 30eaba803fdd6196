#include "output_buffer.h"

#include <cassert>
#include <stdexcept>
#include <utility>

output_buffer::output_buffer(byte_sink write, std::size_t size)
    : write_(std::move(write)), buf_(size) {
  // With no room, a byte put through overflow would have nowhere to go.
  if (size == 0) throw std::invalid_argument("output_buffer: size 0");
  setp(buf_.data(), buf_.data() + buf_.size());
}

output_buffer::~output_buffer() { drain(); }

bool output_buffer::drain() {
  const char* p = pbase();
  const char* const end = pptr();
  setp(buf_.data(), buf_.data() + buf_.size());
  if (failed_) return false;
  while (p != end) {
    const io_result r = write_(p, static_cast<std::size_t>(end - p));
    if (r.count <= 0) {
      // A write that moves nothing would only be tried forever.
      error_ = r.count < 0 && r.error != 0 ? r.error : -1;
      failed_ = true;
      return false;
    }
    assert(r.count <= end - p);
    p += r.count;
  }
  return true;
}

output_buffer::int_type output_buffer::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) {
    return traits_type::not_eof(ch);
  }
  assert(pptr() < epptr());  // emptied, and never of size 0
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int output_buffer::sync() { return drain() ? 0 : -1; }
