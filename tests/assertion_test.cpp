// The preconditions that memory safety rests on are asserted where the
// assertions are compiled in (the debug, sanitizer and fuzz builds): a
// caller that breaks one stops there, before a byte outside a buffer is
// touched. The shipped build leaves them out, and these show as skipped.
#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <sstream>

#include "echo.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

#ifdef NDEBUG
#define REQUIRE_ASSERTIONS() GTEST_SKIP() << "assertions are compiled out"
#else
#define REQUIRE_ASSERTIONS() static_cast<void>(0)
#endif

TEST(AssertionDeathTest, HandingOutPastTheBytesRead) {
  REQUIRE_ASSERTIONS();
  input_buffer b(memory_source("ab"), nullptr, 8);
  EXPECT_EQ(b.sgetc(), 'a');
  EXPECT_DEATH(b.move_to(b.end() + 1), "egptr");
  EXPECT_DEATH(b.move_to(b.next() - 1), "gptr");
}

TEST(AssertionDeathTest, TakingMoreThanTheRoom) {
  REQUIRE_ASSERTIONS();
  output_buffer b(memory_sink{}, 4);
  EXPECT_DEATH(b.produce(5), "room");
}

TEST(AssertionDeathTest, AReadLargerThanAsked) {
  REQUIRE_ASSERTIONS();
  input_buffer b([](char*, std::size_t n) {
    return io_result{static_cast<std::ptrdiff_t>(n + 1), 0};
  });
  EXPECT_DEATH(b.sgetc(), "r.count.*buf_.size");
}

// A source that, while the loop reads, puts another buffer under out:
// the loop's line ends would still go to the one it found at the start.
TEST(AssertionDeathTest, TheEchoLoopsOutputChangedUnderIt) {
  REQUIRE_ASSERTIONS();
  std::ostream out(nullptr);
  output_buffer own(memory_sink{});
  std::stringbuf other;
  out.rdbuf(&own);
  bool swapped = false;
  input_buffer buf(
      [&](char* p, std::size_t) {
        if (!swapped) out.rdbuf(&other);
        swapped = true;
        p[0] = 'a';
        p[1] = '1';
        return io_result{2, 0};
      },
      nullptr, 16);
  std::istream in(&buf);
  cls ss(' ', 0);
  EXPECT_DEATH(echo(in, buf, out, ss), "out_buffer");
}

}  // namespace
