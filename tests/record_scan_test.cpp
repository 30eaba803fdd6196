#include "record_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "attributes.h"
#include "implementations.h"
#include "processor.h"
#include "x86/record_window.h"

namespace {

// Each implementation of the scan that the build has, called directly and
// held against the scan a byte at a time.
class RecordScan : public Implementation<record_scan> {};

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

// The implementation's scan of [p, e) and the byte-at-a-time scan's: the
// end, and the fields, set or untouched.
testing::AssertionResult agree(const implementation<record_scan>& v,
                               const char* p, const char* e) {
  signed char c1 = 1, c2 = 1;
  std::int32_t i1 = 2, i2 = 2;
  const char* const a = v.function(p, e, c1, i1);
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
TEST_P(RecordScan, RecordsOfEveryShapeAtEveryDistanceFromTheEnd) {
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
TEST_P(RecordScan, WhiteSpaceRunsOfEveryLength) {
  for (std::size_t width = 0; width < 150; ++width) {
    std::string ws;
    for (std::size_t k = 0; k < width; ++k) ws += " \t\n\v\f\r"[k * 7 % 6];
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
TEST_P(RecordScan, RandomBytesFromEveryStart) {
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

// Every byte value in each place of a record, before the character,
// as the character, between it and the number, and after the digits:
// white space or not as the classic locale has it, in every
// implementation.
TEST_P(RecordScan, EveryByteValueInEveryPlace) {
  // '@' stands for the byte.
  const std::string shapes[] = {"@q 5",   "  @ q 7",  "q@5",   "q @-12",
                                "q 12@3", "@@@q\t@9", "q -@4", "a 1 @@b 2"};
  const std::string room(40, '\n');
  for (unsigned b = 0; b < 256; ++b) {
    for (const std::string& shape : shapes) {
      std::string record = shape;
      std::replace(record.begin(), record.end(), '@', static_cast<char>(b));
      for (const std::string& text : {record, record + room}) {
        const exact_bytes bytes(text);
        ASSERT_TRUE(agree(GetParam(), bytes.begin(), bytes.end()));
      }
    }
  }
}

// Numbers of one to ten digits as the standard extraction reads them,
// with room after them: each implementation, and the scan a byte at a
// time that the tests above hold them to, takes the good ones with the
// same fields and end, the range's ends among them, and leaves the others
// to the extraction.
TEST_P(RecordScan, TakesWhatTheStandardExtractionReadsGood) {
  const char* const numbers[] = {
      "0",           "-0",          "+7",          "99999999",
      "123456789",   "-999999999",  "1000000000",  "2147483647",
      "+2147483647", "-2147483647", "-2147483648", "2147483648",
      "-2147483649", "4294967295",  "9999999999",  "-9999999999"};
  for (const char* number : numbers) {
    const std::string text = std::string("q ") + number + std::string(40, ' ');
    std::istringstream in(text);
    signed char c = 0;
    std::int32_t i = 0;
    const bool good = static_cast<bool>(in >> c >> i);
    const exact_bytes bytes(text);
    for (record_scan* scan : {GetParam().function, &scan_record_bytewise}) {
      signed char c1 = 1;
      std::int32_t i1 = 2;
      const char* const end = scan(bytes.begin(), bytes.end(), c1, i1);
      if (good) {
        ASSERT_EQ(end, bytes.begin() + static_cast<std::ptrdiff_t>(in.tellg()))
            << number;
        EXPECT_EQ(c1, c) << number;
        EXPECT_EQ(i1, i) << number;
      } else {
        EXPECT_EQ(end, nullptr) << number;
      }
    }
  }
}

#if RECECHO_X86_VECTORS
// Whether the first window at p settles the record, good or not, with no
// byte-at-a-time step.
using window_settles = bool(const char* p, const char* e);

template <class V>
RECECHO_ALWAYS_INLINE inline bool first_window_settles(const char* p,
                                                       const char* e) {
  signed char c = 0;
  std::int32_t i = 0;
  const char* end;
  unsigned at;
  return e - p >= V::size + 10 &&
         record_scan_x86::in_window<V>(p, e, end, at,
                                       record_scan_steps::field_refs{c, i});
}

RECECHO_TARGET(RECECHO_ISA_SSSE3)
bool settles_ssse3(const char* p, const char* e) {
  return first_window_settles<record_scan_x86::ssse3>(p, e);
}
RECECHO_TARGET(RECECHO_ISA_SSE2)
bool settles_sse2(const char* p, const char* e) {
  return first_window_settles<record_scan_x86::sse2>(p, e);
}

// The scan's implementations that have a window, in the same order.
const implementation<window_settles> window_implementations[] = {
    {"ssse3", feature::with_ssse3, settles_ssse3},
    {"sse2", feature::sse2, settles_sse2},
};
const implementation_table<window_settles> windows =
    table_of(window_implementations);

class RecordScanWindow : public Implementation<window_settles> {};

// The records that the tables above hold the window to are settled by the
// window itself, good or not, not by the byte-at-a-time path behind it;
// those that are not, go to that path.
TEST_P(RecordScanWindow, TheFirstWindowSettlesShortRecords) {
  const std::string room(40, ' ');
  // The fourth ends its digits on the window's last byte.
  const std::string settled[] = {
      "a 1",          "\nq -123456789\n", "5\t+7 ", "   q -123456789 ",
      "x 2147483648", "x 12345678901",    "x -"};
  for (const auto& record : settled) {
    const exact_bytes text(record + room);
    EXPECT_TRUE(GetParam().function(text.begin(), text.end()))
        << testing::PrintToString(record);
  }
  const std::string not_settled[] = {room + "a 1" + room, "a 1"};
  for (const auto& record : not_settled) {
    const exact_bytes text(record);
    EXPECT_FALSE(GetParam().function(text.begin(), text.end()))
        << testing::PrintToString(record);
  }
}

INSTANTIATE_TEST_SUITE_P(All, RecordScanWindow, every_implementation(windows),
                         implementation_name());
#endif

INSTANTIATE_TEST_SUITE_P(All, RecordScan, every_implementation(&kernels::scan),
                         implementation_name());

// The scan in use is the best implementation this processor runs, and the
// portable one, last, runs anywhere.
TEST(ScanRecord, TakesTheBestImplementationThisProcessorRuns) {
  const std::vector<implementation<record_scan>> scans =
      implementations_of(&kernels::scan);
  ASSERT_FALSE(scans.empty());
  EXPECT_STREQ(scans.back().name, "portable");
  EXPECT_TRUE(runs_here(scans.back()));
  auto best = scans.begin();
  while (!runs_here(*best)) ++best;
  EXPECT_EQ(picks(&kernels::scan, processor_features()), best->name);
  const exact_bytes text("x -42" + std::string(60, ' '));
  signed char c = 0;
  std::int32_t i = 0;
  EXPECT_EQ(scan_record(text.begin(), text.end(), c, i), text.begin() + 5);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(i, -42);
  EXPECT_EQ(chosen<&kernels::scan>::pointer.load(), best->function);
}

// The record scan in use (a vector step on most processors) against the
// scan a byte at a time, on records of every shape at every distance from
// the end of the bytes.
TEST(ScanRecord, WordsAndBytesAgree) {
  const std::string spaces[] = {"", " ", "\t\n", "\r\n\v", "\f  \t\n "};
  const std::string numbers[] = {
      "0",          "7",           "-7",         "+12",        "99999999",
      "123456789",  "-2147483648", "2147483647", "2147483648", "-2147483649",
      "0000000042", "00000000042", "-",          "+x",         "12345678901"};
  const std::string ends[] = {"", " ", "x", "5", "\n"};
  for (const auto& before : spaces) {
    for (const auto& between : spaces) {
      for (const auto& number : numbers) {
        for (const auto& end : ends) {
          std::string record = before;
          record += 'q';
          record += between;
          record += number;
          record += end;
          for (std::size_t pad = 0; pad < 40; ++pad) {
            // In an allocation of its own size, so that a sanitizer sees a
            // read past the end.
            const std::string text = record + std::string(pad, '8');
            const std::unique_ptr<char[]> bytes(new char[text.size()]);
            std::memcpy(bytes.get(), text.data(), text.size());
            const char* const p = bytes.get();
            const char* const e = p + text.size();
            signed char c1 = 1, c2 = 1;
            std::int32_t i1 = 2, i2 = 2;
            const char* const a = scan_record(p, e, c1, i1);
            const char* const b = scan_record_bytewise(p, e, c2, i2);
            ASSERT_EQ(a, b) << testing::PrintToString(text);
            ASSERT_EQ(c1, c2) << testing::PrintToString(text);
            ASSERT_EQ(i1, i2) << testing::PrintToString(text);
          }
        }
      }
    }
  }
}

}  // namespace
