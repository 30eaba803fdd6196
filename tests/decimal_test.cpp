#include "decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(LeadingDigits, CountsAndConvertsTheLeadingRun) {
  struct row {
    std::string bytes;  // eight of them
    int count;
    std::uint32_t value;
  };
  const row rows[] = {
      {"12345678", 8, 12345678},
      {"00000000", 8, 0},
      {"99999999", 8, 99999999},
      {"1234567x", 7, 1234567},
      {"7 345678", 1, 7},
      {"x2345678", 0, 0},
      {"09/12345", 2, 9},    // '/' is just below '0'
      {"123:4567", 3, 123},  // ':' is just above '9'
      {"12\xfa\xff"
       "5678",
       2, 12},  // bytes that carry when 6 is added
      {std::string("4\0"
                   "345678",
                   8),
       1, 4},
      {"\xb0\xb9"
       "345678",
       0, 0},  // '0' and '9' with the high bit set
      {std::string("1\x10\x3a\xf0\x30\x39\x20\x00", 8), 1, 1},
  };
  for (const row& r : rows) {
    std::uint32_t value = 1;
    EXPECT_EQ(leading_digits(r.bytes.data(), value), r.count) << r.bytes;
    EXPECT_EQ(value, r.value) << r.bytes;
  }
}

TEST(WriteDigits, MatchesToString) {
  // Every digit count, each power of ten and its neighbours, and a spread.
  std::uint32_t m = 1;
  for (int k = 0; k < 10; ++k, m *= 10) {
    for (std::uint32_t v : {m - 1, m, m + 1, m * 3 + 7}) {
      char text[10];
      EXPECT_EQ(std::string(text, write_digits(v, text)), std::to_string(v));
    }
  }
  for (std::uint64_t v = 0; v <= UINT32_MAX; v += 2654435761u / 3) {
    char text[10];
    const auto u = static_cast<std::uint32_t>(v);
    EXPECT_EQ(std::string(text, write_digits(u, text)), std::to_string(u));
  }
  char text[10];
  EXPECT_EQ(std::string(text, write_digits(UINT32_MAX, text)), "4294967295");
}

}  // namespace
