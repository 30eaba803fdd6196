#ifndef RECECHO_TESTS_MEMORY_IO_H
#define RECECHO_TESTS_MEMORY_IO_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>

#include "platform.h"

// A source that hands out bytes of text, at most chunk of them per read,
// then reports the end (or fails with error, when it is not 0).
struct memory_source {
  std::shared_ptr<std::string> text;
  std::size_t chunk;
  int error = 0;
  std::shared_ptr<std::size_t> at = std::make_shared<std::size_t>(0);
  std::shared_ptr<int> reads = std::make_shared<int>(0);

  explicit memory_source(std::string t, std::size_t c = 1 << 16, int e = 0)
      : text(std::make_shared<std::string>(std::move(t))), chunk(c), error(e) {}

  io_result operator()(char* p, std::size_t n) const {
    ++*reads;
    const std::size_t left = text->size() - *at;
    if (left == 0 && error != 0) return {-1, error};
    const std::size_t k = std::min({n, chunk, left});
    std::memcpy(p, text->data() + *at, k);
    *at += k;
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

// A sink that keeps what it is given, taking at most chunk bytes per write,
// and fails with error once it holds limit bytes.
struct memory_sink {
  std::shared_ptr<std::string> text = std::make_shared<std::string>();
  std::size_t chunk = 1 << 20;
  std::size_t limit = std::string::npos;
  int error = ENOSPC;

  io_result operator()(const char* p, std::size_t n) const {
    if (text->size() >= limit) return {-1, error};
    const std::size_t k = std::min({n, chunk, limit - text->size()});
    text->append(p, k);
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

// A stream buffer that hands out one byte per refill, so every read crosses
// buffer boundaries.
class byte_buffer : public std::streambuf {
 public:
  explicit byte_buffer(std::string text) : text_(std::move(text)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ == text_.size()) return traits_type::eof();
    c_ = text_[at_++];
    setg(&c_, &c_, &c_ + 1);
    return traits_type::to_int_type(c_);
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
  char c_ = 0;
};

#endif
