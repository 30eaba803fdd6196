#ifndef RECECHO_TESTS_STREAM_BUFFERS_H
#define RECECHO_TESTS_STREAM_BUFFERS_H

#include <cstddef>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

// Stream buffers that behave as the standard allows but rarely seen: each
// counts its refills and may throw at a chosen byte.
struct test_error {};

// Bytes of text handed out chunk at a time through a get area; refilling
// at byte throw_at (if set) throws. A sync drops what was read ahead, as a
// file buffer may, and the next refill reads it again.
class chunk_source : public std::streambuf {
 public:
  chunk_source(std::string text, std::size_t chunk,
               std::size_t throw_at = std::string::npos)
      : text_(std::move(text)), chunk_(chunk), throw_at_(throw_at) {}
  int underflows = 0;

 protected:
  int sync() override {
    at_ -= static_cast<std::size_t>(egptr() - gptr());
    setg(nullptr, nullptr, nullptr);
    return 0;
  }
  int_type underflow() override {
    ++underflows;
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ >= throw_at_) throw test_error{};
    if (at_ == text_.size()) return traits_type::eof();
    std::size_t n = std::min(chunk_, text_.size() - at_);
    if (throw_at_ > at_) n = std::min(n, throw_at_ - at_);
    char* p = &text_[at_];
    setg(p, p, p + n);
    at_ += n;
    return traits_type::to_int_type(*p);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t throw_at_;
  std::size_t at_ = 0;
};

// No get area at all: underflow peeks and uflow takes. With throw_at set,
// uflow throws at that byte after underflow has shown it.
class unbuffered_source : public std::streambuf {
 public:
  explicit unbuffered_source(std::string text,
                             std::size_t throw_at = std::string::npos)
      : text_(std::move(text)), throw_at_(throw_at) {}
  int underflows = 0;

 protected:
  int_type underflow() override {
    ++underflows;
    if (at_ == text_.size()) return traits_type::eof();
    return traits_type::to_int_type(text_[at_]);
  }
  int_type uflow() override {
    const int_type ch = underflow();
    if (at_ == throw_at_) throw test_error{};
    if (!traits_type::eq_int_type(ch, traits_type::eof())) ++at_;
    return ch;
  }

 private:
  std::string text_;
  std::size_t throw_at_;
  std::size_t at_ = 0;
};

// Keeps what it is given through a put area of eight bytes, but takes only
// limit bytes in all: past that, a refill fails (or throws, when asked to).
class limited_sink : public std::streambuf {
 public:
  explicit limited_sink(std::size_t limit, bool throws = false)
      : limit_(limit), throws_(throws) {
    setp(area_, area_ + sizeof area_);
  }
  std::string text;
  int syncs = 0;

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return 0;
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  int sync() override {
    ++syncs;
    return drain() ? 0 : -1;
  }

 private:
  bool drain() {
    for (char* p = pbase(); p != pptr(); ++p) {
      if (text.size() == limit_) {
        if (throws_) throw test_error{};
        return false;
      }
      text += *p;
    }
    setp(area_, area_ + sizeof area_);
    return true;
  }

  char area_[8];
  std::size_t limit_;
  bool throws_;
};

#endif
