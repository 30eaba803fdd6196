// The record's reader skips white space across the program's own buffer's
// refills itself. Held against the standard extraction on an ordinary
// buffer over the same source: the same records, state, exceptions, bytes
// left and reads of the source, when the source ends, fails or throws in
// the middle of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "cls.h"
#include "input_buffer.h"
#include "plain_stream.h"
#include "test_support.h"

namespace {

// Reads of chunk bytes of text; read number throw_at (from 0) throws, and
// one past the text fails when fail is set.
struct run_source {
  std::shared_ptr<std::string> text;
  std::size_t chunk;
  int throw_at;
  bool fail;
  std::shared_ptr<std::size_t> at = std::make_shared<std::size_t>(0);
  std::shared_ptr<int> reads = std::make_shared<int>(0);

  io_result operator()(char* p, std::size_t n) const {
    if ((*reads)++ == throw_at) throw test_error{};
    const std::size_t k = std::min({n, chunk, text->size() - *at});
    if (k == 0 && fail) return {-1, 5};
    std::copy_n(text->data() + *at, k, p);
    *at += k;
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

// An ordinary buffer that refills from such a source as the program's own
// does, once it has handed out every byte, and never again after the end.
class source_buffer : public std::streambuf {
 public:
  source_buffer(run_source s, std::size_t size)
      : s_(std::move(s)), buf_(size) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (ended_) return traits_type::eof();
    const io_result r = s_(buf_.data(), buf_.size());
    if (r.count <= 0) {
      ended_ = true;
      return traits_type::eof();
    }
    setg(buf_.data(), buf_.data(), buf_.data() + r.count);
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  run_source s_;
  std::vector<char> buf_;
  bool ended_ = false;
};

// Records until the stream fails, with what each left: fields, state, what
// was thrown.
std::string read_all(std::istream& in, const std::function<void()>& read,
                     const std::function<std::string()>& fields_now) {
  std::string seen;
  for (int k = 0; k < 100; ++k) {
    const std::string thrown = attempt(read);
    seen += fields_now() + " " + state(in) + " " + thrown + "|";
    if (!in) break;
  }
  return seen;
}

// The bytes a stream still holds, to the end or to what is thrown.
std::string left(std::istream& in) {
  std::string bytes;
  const std::string thrown = attempt([&] { bytes = rest(in); });
  return bytes + "|" + thrown;
}

TEST(ReadRecord, SkipsWhiteSpaceAcrossRefillsAsTheStandardDoes) {
  const std::string gaps[] = {
      std::string(100, ' '),
      std::string(40, ' ') + "\n\t\r\v\f" + std::string(60, ' '),
  };
  const std::ios_base::iostate masks[] = {
      std::ios_base::goodbit, std::ios_base::badbit, std::ios_base::eofbit,
      std::ios_base::failbit | std::ios_base::eofbit};
  for (const std::string& gap : gaps) {
    for (const std::string& tail : {std::string("b 7 "), std::string(),
                                    std::string("c -12"), std::string("d")}) {
      std::string input = "a 1";
      input += gap;
      input += tail;
      input += gap;
      for (std::size_t chunk : {1u, 7u, 16u, 33u, 64u}) {
        for (int throw_at = -1; throw_at < 12; ++throw_at) {
          for (const bool fail : {false, true}) {
            for (const auto mask : masks) {
              const run_source src{std::make_shared<std::string>(input), chunk,
                                   throw_at, fail};
              run_source twin_src = src;
              twin_src.at = std::make_shared<std::size_t>(0);
              twin_src.reads = std::make_shared<int>(0);

              warm_classic_cache();
              input_buffer own(src, nullptr, chunk);
              std::istream a(&own);
              a.exceptions(mask);
              ASSERT_TRUE(
                  plain_record_input(a));  // the fast path is open to it
              cls r('q', 42);
              const std::string got = read_all(
                  a, [&] { a >> r; }, [&] { return text(r); });

              source_buffer theirs(twin_src, chunk);
              std::istream b(&theirs);
              b.exceptions(mask);
              signed char c = 'q';
              std::int32_t i = 42;
              const std::string want = read_all(
                  b, [&] { b >> c >> i; }, [&] { return fields(c, i); });

              const std::string where =
                  "chunk " + std::to_string(chunk) + " throw at " +
                  std::to_string(throw_at) + " tail " + tail;
              ASSERT_EQ(got, want) << where;
              ASSERT_EQ(*src.reads, *twin_src.reads) << where;
              ASSERT_EQ(left(a), left(b)) << where;
            }
          }
        }
      }
    }
  }
}

}  // namespace
