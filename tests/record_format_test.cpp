#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "text_check.h"

namespace {

// Magnitudes near every digit count: all below 20000, both sides of each
// power of ten and of 2^31, and short runs spread over the rest. The whole
// range is checked by record_format_exhaustive.cpp.
std::vector<std::pair<std::uint32_t, std::uint32_t>> sample_ranges() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {{0, 20000}};
  for (std::uint32_t p = 100000; p <= 1000000000; p *= 10) {
    ranges.emplace_back(p - 300, p + 300);
  }
  ranges.emplace_back(2147483648u - 600, 2147483648u);
  for (std::uint32_t k = 0; k < 1000; ++k) {
    const std::uint32_t m = k * 2147483u + k * k % 1000;
    ranges.emplace_back(m, m + 20);
  }
  return ranges;
}

template <class Form>
void expect_right() {
  text_check<Form> check;
  for (const auto& [first, last] : sample_ranges()) {
    std::int64_t wrong = 0;
    EXPECT_TRUE(check.right(first, last, wrong))
        << Form::name << ": the text of " << wrong;
  }
}

// Both ways of writing the text, on every machine, against std::to_chars
// with guard bytes on both sides.
TEST(RecordFormat, BothWaysRightAtEveryDigitCount) {
  expect_right<form_64>();
  expect_right<form_32>();
}

}  // namespace
