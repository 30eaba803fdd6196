#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "record_scan.h"

// A variant by its name in a failure's message.
void PrintTo(const scan_variant& v, std::ostream* out);
void PrintTo(const scan_variant& v, std::ostream* out) { *out << v.name; }

namespace {

// Each way of scanning that the build has, called directly and held
// against the scan a byte at a time; the ways this processor lacks show as
// skipped.
class ScanVariant : public testing::TestWithParam<scan_variant> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here()) {
      GTEST_SKIP() << "the processor lacks " << GetParam().name;
    }
  }
};

class WindowedScanVariant : public ScanVariant {};

// The bytes in an allocation of exactly their size, so that a sanitizer
// sees a read on either side.
struct exact_bytes {
  explicit exact_bytes(const std::string& text)
      : bytes(new char[text.size() + (text.empty() ? 1 : 0)]),
        size(text.size()) {
    std::memcpy(bytes.get(), text.data(), text.size());
  }
  const char* begin() const { return bytes.get(); }
  const char* end() const { return bytes.get() + size; }
  std::unique_ptr<char[]> bytes;
  std::size_t size;
};

// The variant's scan of [p, e) and the byte-at-a-time scan's: the end, and
// the fields, set or untouched.
testing::AssertionResult agree(const scan_variant& v, const char* p,
                               const char* e) {
  signed char c1 = 1, c2 = 1;
  std::int32_t i1 = 2, i2 = 2;
  const char* const a = v.scan(p, e, c1, i1);
  const char* const b = scan_record_bytewise(p, e, c2, i2);
  if (a == b && c1 == c2 && i1 == i2) return testing::AssertionSuccess();
  const auto at = [p](const char* q) {
    return q == nullptr ? std::string("null") : std::to_string(q - p);
  };
  return testing::AssertionFailure()
         << v.name << " on " << testing::PrintToString(std::string(p, e))
         << ": end " << at(a) << " against " << at(b) << ", fields " << int{c1}
         << " " << i1 << " against " << int{c2} << " " << i2;
}

// Records of every shape, at every distance from the end of the bytes up
// to past the widest window: signs, leading zeros, ten digits and more, out
// of range for the sign, and the byte after the digits on either side of
// the digits in value.
TEST_P(ScanVariant, RecordsOfEveryShapeAtEveryDistanceFromTheEnd) {
  const std::string spaces[] = {"",
                                " ",
                                "\n",
                                "\t\n",
                                "\r\n\v\f ",
                                std::string(13, ' '),
                                std::string(20, '\t'),
                                std::string(31, ' '),
                                std::string(45, '\n')};
  const char characters[] = {'q', '5', '-', '+', '\xff', '\x80', '\0', ' ' + 1};
  const std::string numbers[] = {"0",
                                 "7",
                                 "-7",
                                 "+12",
                                 "-0",
                                 "+0",
                                 "99999999",
                                 "123456789",
                                 "-123456789",
                                 "1234567890",
                                 "-2147483648",
                                 "2147483647",
                                 "+2147483647",
                                 "2147483648",
                                 "-2147483649",
                                 "4294967296",
                                 "2199999999",
                                 "2200000000",
                                 "9999999999",
                                 "-9999999999",
                                 "0000000042",
                                 "00000000042",
                                 "0002147483647",
                                 "12345678901",
                                 "-",
                                 "+",
                                 "+x",
                                 "-+1",
                                 "+-1",
                                 "- 1",
                                 "--1",
                                 "x"};
  const std::string ends[] = {
      "", " ", "x", "5", "\n", "/", ":", "\xb0", std::string(1, '\0')};
  const char pads[] = {'8', ' ', 'y'};
  std::size_t n = 0;
  for (const auto& before : spaces) {
    for (const auto& between : spaces) {
      for (const auto& number : numbers) {
        for (const auto& end : ends) {
          ++n;
          std::string record = before;
          record += characters[n % sizeof characters];
          record += between;
          record += number;
          record += end;
          for (std::size_t pad = 0; pad < 50; ++pad) {
            const exact_bytes text(record +
                                   std::string(pad, pads[(n + pad) % 3]));
            ASSERT_TRUE(agree(GetParam(), text.begin(), text.end()));
          }
        }
      }
    }
  }
}

// White-space runs of every length up to several windows, before the
// character and between it and the number, landing at every place in a
// window and ending at every distance from the end of the bytes.
TEST_P(ScanVariant, WhiteSpaceRunsOfEveryLength) {
  for (std::size_t run = 0; run < 150; ++run) {
    std::string ws;
    for (std::size_t k = 0; k < run; ++k) ws += " \t\n\v\f\r"[k * 7 % 6];
    const std::string records[] = {
        ws + "a 1", ws + "a -2147483648",
        std::string("a").append(ws).append("-17"),
        std::string(ws).append("b").append(ws).append("+42"), ws};
    for (const auto& record : records) {
      for (std::size_t pad = 0; pad < 45; ++pad) {
        const exact_bytes text(record + std::string(pad, pad % 2 ? ' ' : '9'));
        ASSERT_TRUE(agree(GetParam(), text.begin(), text.end()));
      }
    }
  }
}

// Bytes drawn from those that matter to a record, scanned from every
// place: the shapes no table thought of.
TEST_P(ScanVariant, RandomBytesFromEveryStart) {
  const char alphabet[] = " \t\n\r0123456789000111+-a/:\xb0\xa0\x89";
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<std::size_t> length(0, 80);
  for (int round = 0; round < 4000; ++round) {
    std::string s(length(random), ' ');
    for (char& b : s) b = alphabet[pick(random)];
    const exact_bytes text(s);
    for (const char* p = text.begin(); p <= text.end(); ++p) {
      ASSERT_TRUE(agree(GetParam(), p, text.end()));
    }
  }
}

// The records that the tables above hold the window to are settled by the
// window itself, good or not, not by the byte-at-a-time path behind it;
// those that are not, go to that path.
TEST_P(WindowedScanVariant, TheFirstWindowSettlesShortRecords) {
  const std::string room(40, ' ');
  // The fourth ends its digits on the window's last byte.
  const std::string settled[] = {
      "a 1",          "\nq -123456789\n", "5\t+7 ", "   q -123456789 ",
      "x 2147483648", "x 12345678901",    "x -"};
  for (const auto& record : settled) {
    const exact_bytes text(record + room);
    EXPECT_TRUE(GetParam().settles(text.begin(), text.end()))
        << testing::PrintToString(record);
  }
  const std::string not_settled[] = {room + "a 1" + room, "a 1"};
  for (const auto& record : not_settled) {
    const exact_bytes text(record);
    EXPECT_FALSE(GetParam().settles(text.begin(), text.end()))
        << testing::PrintToString(record);
  }
}

std::string variant_name(const testing::TestParamInfo<scan_variant>& v) {
  return v.param.name;
}

INSTANTIATE_TEST_SUITE_P(All, ScanVariant,
                         testing::ValuesIn(scan_variants,
                                           scan_variants + scan_variant_count),
                         variant_name);

// The plain code, last, has no window; a build with no other way has none
// of these.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowedScanVariant);
INSTANTIATE_TEST_SUITE_P(
    All, WindowedScanVariant,
    testing::ValuesIn(scan_variants, scan_variants + scan_variant_count - 1),
    variant_name);

// The scan in use is the best way this processor runs, and the plain code,
// last, runs anywhere.
TEST(ScanRecord, TakesTheBestVariantThisProcessorRuns) {
  ASSERT_GT(scan_variant_count, 0u);
  EXPECT_STREQ(scan_variants[scan_variant_count - 1].name, "plain");
  EXPECT_TRUE(scan_variants[scan_variant_count - 1].runs_here());
  std::size_t best = 0;
  while (!scan_variants[best].runs_here()) ++best;
  EXPECT_STREQ(scan_variant_in_use().name, scan_variants[best].name);
  const exact_bytes text("x -42" + std::string(60, ' '));
  signed char c = 0;
  std::int32_t i = 0;
  EXPECT_EQ(scan_record(text.begin(), text.end(), c, i), text.begin() + 5);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(i, -42);
}

}  // namespace
