#include "record_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cls.h"
#include "echo.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

// The program's own buffers, where the record's text is read and written
// in place, against string streams, where the standard operators do it:
// every size of both buffers and reads of every length, so that the get
// and put areas end at every byte of every record. The first records fill
// the input buffer with digits, which stay past the end of later, shorter
// reads and must not be taken for more of a number.
TEST(RecordStream, ReadAndWriteAsTheStandardDoesAtEveryEdge) {
  const std::string text =
      "a 000000000000000000000000000000000000000000000000000000000000001\n"
      "b 7 c -7 d +12 e 2147483647\tf -2147483648\r\ng 0000000000042 "
      "h\n\n99 i 123456789 j -1234567890 k 1000000000 l 99999 m 5";
  const std::string tails[] = {
      "", " ", "\n n", "\n x y", " q 99999999999", " r -2147483649", " s -"};
  for (const std::string& tail : tails) {
    const std::string input = text + tail;
    std::istringstream ref_in(input);
    std::ostringstream ref_out;
    cls want(' ', 0);
    for (;;) {
      ref_in >> want;
      ref_out << want << '\n';
      if (!ref_in) break;
    }
    for (std::size_t in_size = 1; in_size <= 70; in_size += 1 + in_size / 8) {
      for (std::size_t out_size = 1; out_size <= 40; ++out_size) {
        // Reads of 1 to 13 bytes, then as many as fit, over and over.
        auto steps = std::make_shared<std::size_t>(0);
        memory_source bytes(input);
        auto source = [bytes, steps](char* p, std::size_t n) {
          const std::size_t step = ++*steps % 14;
          return bytes(p, step == 0 ? n : std::min(n, step));
        };
        input_buffer ib(source, nullptr, in_size);
        memory_sink sink;
        {
          output_buffer ob(sink, out_size);
          std::istream in(&ib);
          std::ostream out(&ob);
          cls got(' ', 0);
          echo(in, ib, out, got);
          ASSERT_EQ(in.rdstate(), ref_in.rdstate())
              << tail << " " << in_size << " " << out_size;
          out.flush();
          ASSERT_TRUE(out.good());
        }
        ASSERT_EQ(*sink.text, ref_out.str())
            << tail << " " << in_size << " " << out_size;
      }
    }
  }
}

// A record after a white-space run of every length, from none to past one
// refill, ending at every distance from the end of its read, over the
// stale bytes of a first read that filled the buffer: none of those bytes
// may be taken for part of a record. The run is read in place after a
// record in the same read, or from the start of a read; the record is
// good, or a sign with no digits. Each input goes through the record's
// reader, against the standard extraction, and through the echo loop, which
// must echo every read and stop at the end or at the sign, saying where.
struct stale_run_input {
  std::string text;
  std::vector<std::size_t> plan;  // the sizes of the first reads
  std::string what;               // the echo loop's diagnostic, if any
};

// "line L, column C" of the byte after these, lines ending at '\n'.
std::string place(const std::string& before) {
  const std::size_t line_end = before.rfind('\n');
  return "line " +
         std::to_string(1 + std::count(before.begin(), before.end(), '\n')) +
         ", column " +
         std::to_string(before.size() -
                        (line_end == std::string::npos ? 0 : line_end + 1) + 1);
}

std::vector<stale_run_input> stale_run_inputs(std::size_t size) {
  // Digits with a non-digit now and then, so that a scan that reads on
  // finds a number that ends, and digits only, where it finds a long one.
  std::string gaps = "z ";
  while (gaps.size() < size) gaps += "1234567 "[gaps.size() % 8];
  const std::string stales[] = {gaps, "z " + std::string(size - 3, '0') + "7"};
  std::vector<stale_run_input> v;
  for (const std::string& stale : stales) {
    for (std::size_t width = 0; width <= size + 8; ++width) {
      std::string spaces;
      for (std::size_t k = 0; k < width; ++k) spaces += " \t\n\v\f\r"[k % 6];
      for (std::size_t after = 0; after <= 34; ++after) {
        for (const char number : {'1', '-'}) {
          std::string text = stale;
          text += "b 7";
          text += spaces;
          text += "a ";
          const std::size_t at = text.size();
          text += number;
          text.append(after, ' ');
          const std::string what =
              number == '1' ? ""
                            : place(text.substr(0, at)) +
                                  ": expected a number after 'a', found '-' "
                                  "with no digits after it";
          v.push_back({text, {size}, what});     // after b's record, one read
          v.push_back({text, {size, 3}, what});  // from the start of a read
        }
      }
    }
  }
  return v;
}

TEST(RecordStream, LongWhiteSpaceOverStaleBytesReadsAsTheStandard) {
  constexpr std::size_t size = 64;
  warm_classic_cache();  // the first read in place too
  for (const stale_run_input& k : stale_run_inputs(size)) {
    memory_source source(k.text, size);
    source.plan = k.plan;
    input_buffer ib(source, nullptr, size);
    std::istream in(&ib);
    ASSERT_TRUE(plain_record_input(in));
    std::istringstream want(k.text);
    const auto where = [&] {
      return testing::PrintToString(k.text) + " " +
             std::to_string(k.plan.size());
    };
    ASSERT_EQ(read_all(in, true), read_all(want, false)) << where();
    ASSERT_EQ(ib.position(), want.rdbuf()->pubseekoff(0, std::ios_base::cur,
                                                      std::ios_base::in))
        << where();
  }
}

TEST(RecordStream, LongWhiteSpaceOverStaleBytesEchoesEveryRecord) {
  constexpr std::size_t size = 64;
  warm_classic_cache();
  for (const stale_run_input& k : stale_run_inputs(size)) {
    std::istringstream ref(k.text);
    std::ostringstream want;
    standard_echo(ref, want);
    memory_source source(k.text, size);
    source.plan = k.plan;
    input_buffer ib(source, nullptr, size);
    std::istream in(&ib);
    ASSERT_TRUE(plain_record_input(in));
    memory_sink sink;
    outcome o{stop::flag, {}};
    {
      output_buffer ob(sink, 1 << 10);
      std::ostream out(&ob);
      cls ss(' ', 0);
      o = echo(in, ib, out, ss);
    }
    ASSERT_EQ(*sink.text, want.str())
        << testing::PrintToString(k.text) << " " << k.plan.size();
    ASSERT_EQ(o.why, k.what.empty() ? stop::end : stop::malformed) << o.what;
    ASSERT_EQ(o.what, k.what);
  }
}

// Every digit count, both signs and the bounds, written into the program's
// own buffer against the standard insertion.
TEST(RecordStream, WritesEveryDigitCountAsTheStandardDoes) {
  std::vector<std::int64_t> numbers = {INT32_MIN, INT32_MAX, INT32_MIN + 1};
  for (std::int64_t p = 1; p <= 1000000000; p *= 10) {
    for (std::int64_t n : {p - 1, p, p + 1, 2 * p, 5 * p - 1}) {
      if (n <= INT32_MAX) numbers.insert(numbers.end(), {n, -n});
    }
  }
  memory_sink sink;
  std::ostringstream want;
  {
    output_buffer ob(sink, 64);
    std::ostream out(&ob);
    for (std::int64_t n : numbers) {
      cls r('z', static_cast<std::int32_t>(n));
      out << r << '|';
      want << 'z' << "  " << n << '|';
    }
  }
  EXPECT_EQ(*sink.text, want.str());
}

}  // namespace
