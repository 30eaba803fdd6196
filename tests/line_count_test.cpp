#include "line_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "implementations.h"

namespace {

class LineCount : public Implementation<line_count> {};
class LastLineEnd : public Implementation<line_end_search> {};

// Every length and alignment up to a few hundred bytes, with bytes that
// differ from '\n' in one bit only.
TEST_P(LineCount, CountsAtEveryLengthAndAlignment) {
  std::string text;
  for (std::size_t k = 0; k < 700; ++k)
    text += "\n\x8a\x0b\x08\n\n\x0a\xff\x0e\x4a"[(k * 7 + k / 13) % 10];
  for (std::size_t from = 0; from < 20; ++from) {
    for (std::size_t to = from; to <= text.size(); to += 1 + to / 40) {
      const char* p = text.data() + from;
      const char* e = text.data() + to;
      const auto lines = std::count(p, e, '\n');
      ASSERT_EQ(GetParam().function(p, e), lines) << from << " " << to;
    }
  }
}

// Runs of line ends long enough to fill every counting lane many times
// over: a lane that overflows loses its count.
TEST_P(LineCount, LongRunsOfLineEnds) {
  for (const std::size_t size : {2047u, 2048u, 2049u, 4096u, 8200u, 70000u}) {
    const std::string text(size, '\n');
    const char* p = text.data();
    EXPECT_EQ(GetParam().function(p, p + size),
              static_cast<std::int64_t>(size));
  }
}

// Every length and alignment, with bytes that differ from '\n' in one bit
// only and long stretches with none.
TEST_P(LastLineEnd, FindsItAtEveryLengthAndAlignment) {
  std::string text(300, '\x0b');
  for (std::size_t k : {0u, 1u, 15u, 16u, 17u, 100u, 255u}) text[k] = '\n';
  text += std::string(300, '\x8a');
  for (std::size_t from = 0; from < 20; ++from) {
    for (std::size_t to = from; to <= text.size(); to += 1 + to / 50) {
      const char* p = text.data() + from;
      const char* e = text.data() + to;
      const char* want = nullptr;
      for (const char* q = p; q != e; ++q) {
        if (*q == '\n') want = q;
      }
      ASSERT_EQ(GetParam().function(p, e), want) << from << " " << to;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, LineCount,
                         every_implementation(&kernels::count_lines),
                         implementation_name());
INSTANTIATE_TEST_SUITE_P(All, LastLineEnd,
                         every_implementation(&kernels::last_line_end),
                         implementation_name());

}  // namespace
