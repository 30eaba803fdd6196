#ifndef RECECHO_TESTS_TEST_SUPPORT_H
#define RECECHO_TESTS_TEST_SUPPORT_H

// What the tests and the fuzz targets share: sources and sinks over memory,
// stream buffers that behave as the standard allows but rarely seen, odd
// locales, and the record's text as the standard insertion writes it.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ios>
#include <istream>
#include <iterator>
#include <locale>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cls.h"
#include "io_result.h"
#include "plain_stream.h"

// ---- the record's text and a stream's state

// The fields as the standard insertion writes them.
inline std::string fields(signed char c, std::int32_t i) {
  std::ostringstream out;
  out << c << "  " << i;
  return out.str();
}

inline std::string text(cls& r) {
  std::ostringstream out;
  out << r;
  return out.str();
}

inline std::string state(const std::ios& s) {
  if (s.good()) return "good";
  std::string t;
  if (s.bad()) t += "bad ";
  if (s.fail() && !s.bad()) t += "fail ";
  if (s.eof()) t += "eof ";
  t.pop_back();
  return t;
}

inline std::string rest(std::istream& in) {
  return {std::istreambuf_iterator<char>(in.rdbuf()), {}};
}

// Reads on until a read fails, through the record's reader (use_record) or
// the standard extraction; gives each read's fields and state.
inline std::string read_all(std::istream& in, bool use_record) {
  std::string s;
  cls r('q', 42);
  signed char c = 'q';
  std::int32_t i = 42;
  for (int step = 0; step < 10000; ++step) {
    if (use_record) {
      in >> r;
      s += text(r);
    } else {
      in >> c >> i;
      s += fields(c, i);
    }
    s += " (" + state(in) + ") ";
    if (!in) break;
  }
  return s;
}

// What the echo loop does, by the standard operators alone: from the
// record (' ', 0), each read, the failed one included, echoed on a line of
// its own, until a read or a line fails. False when a line failed.
inline bool standard_echo(std::istream& in, std::ostream& out) {
  signed char c = ' ';
  std::int32_t i = 0;
  for (;;) {
    in >> c >> i;
    out << c << "  " << i << '\n';
    if (!out) return false;
    if (!in) return true;
  }
}

// A table row's input as a test name: letters and digits as they are, a
// space as '_', any other byte as x and its two hex digits.
inline std::string spelled(const std::string& input) {
  if (input.empty()) return "empty";
  std::string s;
  for (char ch : input) {
    const auto u = static_cast<unsigned char>(ch);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') ||
        (u >= 'A' && u <= 'Z')) {
      s += ch;
    } else if (u == ' ') {
      s += '_';
    } else {
      static const char hex[] = "0123456789abcdef";
      s += 'x';
      s += hex[u >> 4];
      s += hex[u & 15];
    }
  }
  return s;
}

struct test_error {};

// What a call threw, of what a stream may pass on, "" if nothing: the
// tests and the fuzz targets compare it between the program's buffers and
// the standard ones.
inline std::string attempt(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::ios_base::failure&) {
    return "failure";
  } catch (const test_error&) {
    return "test_error";
  } catch (const std::bad_alloc&) {
    return "bad_alloc";
  }
  return "";
}

// ---- locales

// Digits grouped by ones, twos and threes with an underscore.
struct underscore_grouping : std::numpunct<char> {
  char do_thousands_sep() const override { return '_'; }
  std::string do_grouping() const override { return "\1\2\3"; }
};

inline const std::locale& grouped() {
  static const std::locale loc(std::locale::classic(), new underscore_grouping);
  return loc;
}

// widen(' ') is '_': a fill taken from this locale pads with underscores.
struct underscore_widening : std::ctype<char> {
  char do_widen(char c) const override { return c == ' ' ? '_' : c; }
  const char* do_widen(const char* lo, const char* hi,
                       char* to) const override {
    for (; lo != hi; ++lo, ++to) *to = do_widen(*lo);
    return hi;
  }
};

inline const std::locale& widening() {
  static const std::locale loc(std::locale::classic(), new underscore_widening);
  return loc;
}

// widen throws: a fill asked of this locale's ctype throws where it is
// asked for.
struct throwing_widening : std::ctype<char> {
  char do_widen(char) const override { throw test_error(); }
  const char* do_widen(const char*, const char*, char*) const override {
    throw test_error();
  }
};

inline const std::locale& throwing_widen() {
  static const std::locale loc(std::locale::classic(), new throwing_widening);
  return loc;
}

// ',' is white space: a stream that skips white space by this ctype reads
// "a,5" as 'a' and 5, where the classic one finds no number.
struct comma_spacing : std::ctype<char> {
  static const mask* table() {
    static const std::vector<mask> t = [] {
      std::vector<mask> v(classic_table(), classic_table() + table_size);
      v[static_cast<unsigned char>(',')] |= space;
      return v;
    }();
    return t.data();
  }
  comma_spacing() : std::ctype<char>(table()) {}
};
inline const std::locale& comma_space() {
  static const std::locale loc(std::locale::classic(), new comma_spacing);
  return loc;
}

// Numbers read and written with their lowest bit flipped: a stream that
// uses these facets is told from one that does not by any number.
struct flipping_get : std::num_get<char> {
  iter_type do_get(iter_type in, iter_type end, std::ios_base& io,
                   std::ios_base::iostate& err, long& v) const override {
    in = std::num_get<char>::do_get(in, end, io, err, v);
    if ((err & std::ios_base::failbit) == 0) v ^= 1;
    return in;
  }
};

struct flipping_put : std::num_put<char> {
  iter_type do_put(iter_type out, std::ios_base& io, char fill,
                   long v) const override {
    return std::num_put<char>::do_put(out, io, fill, v ^ 1);
  }
};

inline const std::locale& flipping() {
  static const std::locale loc(
      std::locale(std::locale::classic(), new flipping_get), new flipping_put);
  return loc;
}

// Makes the stream's locale loc through copyfmt from a stream that never
// saw the record operators.
inline void copy_locale(std::ios& s, const std::locale& loc) {
  std::ostringstream from;
  from.imbue(loc);
  s.copyfmt(from);
}

// Sets the global locale for as long as it lives.
class global_locale {
 public:
  explicit global_locale(const std::locale& loc)
      : old_(std::locale::global(loc)) {}
  ~global_locale() { std::locale::global(old_); }
  global_locale(const global_locale&) = delete;
  global_locale& operator=(const global_locale&) = delete;

 private:
  std::locale old_;
};

// ---- the classic-facet cache of the record operators

// The cache as a fresh process has it: empty, so that the next record
// operator takes the standard path and fills it. A test that must reach a
// fast path warms it first; one that must see a first call go the
// standard way cools it. Neither depends on which tests ran before.
inline void cool_classic_cache() {
  classic_cache.locale.store(nullptr);
  classic_cache.locale_bytes.store(0);
  classic_cache.ctype.store(nullptr);
  classic_cache.num_get.store(nullptr);
  classic_cache.num_put.store(nullptr);
}

inline void warm_classic_cache() { fill_classic_cache(); }

// ---- reaching protected members from outside, as a derived stream or
// buffer may

// basic_ios::init called again on a stream that has been used, as a
// derived stream may: the state, the format, the tie and the locale (the
// global one) start over, and no callback is told.
struct reopen : std::ios {
  static void init_again(std::ios& s) { (s.*&reopen::init)(s.rdbuf()); }
};

// The bytes of a buffer's put and get areas, whatever the buffer.
struct areas : std::streambuf {
  static std::string put_area(std::streambuf& b) {
    const char* p = (b.*&areas::pbase)();
    const char* e = (b.*&areas::epptr)();
    const std::ptrdiff_t at = (b.*&areas::pptr)() - p;
    return std::to_string(at) + ":" + std::string(p, e);
  }
  static std::string get_area(std::streambuf& b) {
    const char* p = (b.*&areas::eback)();
    const char* e = (b.*&areas::egptr)();
    const std::ptrdiff_t at = (b.*&areas::gptr)() - p;
    return std::to_string(at) + ":" + std::string(p, e);
  }
};

// ---- sources and sinks of the program's own buffers

// A source that hands out bytes of text, at most chunk of them per read,
// then reports the end (or fails with error, when it is not 0). When plan
// is given, the reads take its sizes in turn before chunk.
struct memory_source {
  std::shared_ptr<std::string> text;
  std::size_t chunk;
  int error = 0;
  std::shared_ptr<std::size_t> at = std::make_shared<std::size_t>(0);
  std::shared_ptr<int> reads = std::make_shared<int>(0);
  std::vector<std::size_t> plan;

  explicit memory_source(std::string t, std::size_t c = 1 << 16, int e = 0)
      : text(std::make_shared<std::string>(std::move(t))), chunk(c), error(e) {}

  io_result operator()(char* p, std::size_t n) const {
    const auto k_read = static_cast<std::size_t>((*reads)++);
    const std::size_t left = text->size() - *at;
    if (left == 0 && error != 0) return {-1, error};
    const std::size_t most = k_read < plan.size() ? plan[k_read] : chunk;
    const std::size_t k = std::min({n, most, left});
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

// ---- stream buffers of the user's kind; each counts its refills and may
// throw at a chosen byte

// Hands out one byte per refill, so every read crosses buffer boundaries.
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

// A user's buffer that logs every virtual call it gets, as a tee or a byte
// counter would see them. Reading, its get areas are windows on the input,
// so the bytes after each area are the input's next ones: refills take the
// sizes of plan in turn, then refill bytes each. Writing, its put area is
// room bytes of dots with guard bytes after it, drained into text when it
// fills or syncs; once text holds fault_at bytes, draining fails, or throws
// when throws is set.
class user_buffer : public std::streambuf {
 public:
  static constexpr std::size_t guard = 16;

  struct config {
    std::string input;
    std::size_t refill = 1 << 16;
    std::vector<std::size_t> plan;
    std::size_t room = 8;
    std::size_t fault_at = std::string::npos;
    bool throws = false;
  };

  explicit user_buffer(config k)
      : k_(std::move(k)), memory_(k_.room + guard, '#') {
    std::fill_n(memory_.begin(), k_.room, '.');
    setp(memory_.data(), memory_.data() + k_.room);
  }

  std::string log;
  std::string text;  // what was drained
  std::size_t xsputn_calls = 0;
  std::size_t xsputn_bytes = 0;

  // The whole put array, guards included, and where the put pointer is.
  std::string memory() const {
    return std::to_string(pptr() - pbase()) + ":" +
           std::string(memory_.begin(), memory_.end());
  }
  // Everything a user could tell two such buffers apart by.
  std::string probe() const {
    return "log " + log + "; text " + text + "; memory " + memory() +
           "; read " +
           std::to_string(at_ - static_cast<std::size_t>(egptr() - gptr()));
  }

 protected:
  int_type underflow() override {
    log += "underflow ";
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ == k_.input.size()) return traits_type::eof();
    std::size_t n = refills_ < k_.plan.size() ? k_.plan[refills_] : k_.refill;
    ++refills_;
    n = std::max<std::size_t>(1, std::min(n, k_.input.size() - at_));
    char* p = &k_.input[at_];
    setg(p, p, p + n);
    at_ += n;
    return traits_type::to_int_type(*p);
  }
  int_type uflow() override {
    log += "uflow ";
    return std::streambuf::uflow();
  }
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    log += "xsgetn(" + std::to_string(n) + ") ";
    return std::streambuf::xsgetn(s, n);
  }
  std::streamsize showmanyc() override {
    log += "showmanyc ";
    return 0;
  }
  int_type pbackfail(int_type ch) override {
    log += "pbackfail ";
    return std::streambuf::pbackfail(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    log += "xsputn(" + std::to_string(n) + ") ";
    ++xsputn_calls;
    xsputn_bytes += static_cast<std::size_t>(n);
    return std::streambuf::xsputn(s, n);
  }
  int_type overflow(int_type ch) override {
    log += "overflow ";
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return 0;
    if (k_.room == 0) {
      if (text.size() >= k_.fault_at) return fault();
      text += traits_type::to_char_type(ch);
      return ch;
    }
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  int sync() override {
    log += "sync ";
    return drain() ? 0 : -1;
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override {
    log += "seekoff(" + std::to_string(off) + "," +
           std::to_string(static_cast<int>(dir)) + "," +
           std::to_string(static_cast<int>(which)) + ") ";
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    log += "seekpos(" + std::to_string(off_type(pos)) + "," +
           std::to_string(static_cast<int>(which)) + ") ";
    return pos_type(off_type(-1));
  }
  void imbue(const std::locale&) override { log += "imbue "; }
  std::streambuf* setbuf(char*, std::streamsize) override {
    log += "setbuf ";
    return this;
  }

 private:
  int_type fault() const {
    if (k_.throws) throw test_error{};
    return traits_type::eof();
  }
  bool drain() {
    for (char* p = pbase(); p != pptr(); ++p) {
      if (text.size() >= k_.fault_at) {
        fault();
        return false;
      }
      text += *p;
    }
    setp(memory_.data(), memory_.data() + k_.room);
    return true;
  }

  config k_;
  std::string memory_;
  std::size_t at_ = 0;
  std::size_t refills_ = 0;
};

#endif
