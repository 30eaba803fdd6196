#include "echo.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>
#include <utility>

#include "implementations.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

struct echo_case {
  std::string input;
  std::string output;  // what the loop writes, starting from (' ', 0)
  stop why;
  std::string what;
};

void PrintTo(const echo_case& k, std::ostream* os) {
  *os << testing::PrintToString(k.input);
}

// Small refills, so records and white space cross buffer boundaries, and
// large ones, where records are read in place; into a string stream and
// into the program's own output buffer, where they are written in place.
void expect_echo(const echo_case& k, echo_loop* loop) {
  // Filled first, so that the fast paths are reached from the first record.
  warm_classic_cache();
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    for (std::size_t size : {std::size_t{4}, std::size_t{4096}}) {
      for (bool own : {false, true}) {
        input_buffer buf(memory_source(k.input, chunk), nullptr, size);
        std::istream in(&buf);
        memory_sink sink;
        output_buffer ob(sink, 64);
        std::ostream own_out(&ob);
        std::ostringstream text;
        std::ostream& out = own ? own_out : static_cast<std::ostream&>(text);
        cls ss(' ', 0);
        const outcome o = loop(in, buf, out, ss);
        out.flush();
        const std::string written = own ? *sink.text : text.str();
        const std::string where = "chunk " + std::to_string(chunk) + ", size " +
                                  std::to_string(size) + (own ? ", own" : "");
        EXPECT_EQ(written, k.output)
            << testing::PrintToString(k.input) << ", " << where;
        EXPECT_EQ(o.why, k.why) << where;
        EXPECT_EQ(o.what, k.what) << where;
      }
    }
  }
}

class EchoCase : public testing::TestWithParam<echo_case> {};

TEST_P(EchoCase, EchoesEachReadAndSaysWhyItStopped) {
  expect_echo(GetParam(), echo);
}

const echo_case echo_cases[] = {
    {"", "   0\n", stop::end, ""},
    {" \n\t\r\n", "   0\n", stop::end, ""},
    {"b 5", "b  5\nb  5\n", stop::end, ""},
    {"b 5 d 6\n", "b  5\nd  6\nd  6\n", stop::end, ""},
    {"b\n5\n", "b  5\nb  5\n", stop::end, ""},
    {"12 34", "1  2\n3  4\n3  4\n", stop::end, ""},
    {"a 1\r\nb 2\r\n", "a  1\nb  2\nb  2\n", stop::end, ""},
    {"x y", "x  0\n", stop::malformed,
     "line 1, column 3: expected a number after 'x', found 'y'"},
    {"a 1\n\nb\n-z", "a  1\nb  0\n", stop::malformed,
     "line 4, column 1: expected a number after 'b', found '-' with no digits "
     "after it"},
    {"b - x", "b  0\n", stop::malformed,
     "line 1, column 3: expected a number after 'b', found '-' with no digits "
     "after it"},
    {"b +\n", "b  0\n", stop::malformed,
     "line 1, column 3: expected a number after 'b', found '+' with no digits "
     "after it"},
    {"a 5 b -", "a  5\nb  0\n", stop::malformed,
     "line 1, column 7: expected a number after 'b', found '-' with no digits "
     "after it"},
    // A sign as the character is not the number's sign.
    {"-x", "-  0\n", stop::malformed,
     "line 1, column 2: expected a number after '-', found 'x'"},
    {"a 1 \n -\n\n x", "a  1\n-  0\n", stop::malformed,
     "line 4, column 2: expected a number after '-', found 'x'"},
    {"- -x", "-  0\n", stop::malformed,
     "line 1, column 3: expected a number after '-', found '-' with no digits "
     "after it"},
    {"a 1-", "a  1\n-  1\n", stop::malformed,
     "line 1, column 4: input ended after '-', before its number"},
    {std::string("a 1\n\xff\0", 6), "a  1\n\xff  0\n", stop::malformed,
     "line 2, column 2: expected a number after '\\xff', found '\\0'"},
    {"a 99999999999", "a  2147483647\n", stop::malformed,
     "line 1, column 3: number after 'a' is out of range"},
    {"a 1\nz\n-2147483649\n\n", "a  1\nz  -2147483648\n", stop::malformed,
     "line 3, column 1: number after 'z' is out of range"},
    {"7 99999999999x", "7  2147483647\n", stop::malformed,
     "line 1, column 3: number after '7' is out of range"},
    {"a 5\nb\n", "a  5\nb  5\n", stop::malformed,
     "line 2, column 1: input ended after 'b', before its number"},
    {"a 1\nb\n\n\n\n", "a  1\nb  1\n", stop::malformed,
     "line 2, column 1: input ended after 'b', before its number"},
    // The number left from the last record is the bound itself.
    {"a 2147483647\nb", "a  2147483647\nb  2147483647\n", stop::malformed,
     "line 2, column 1: input ended after 'b', before its number"},
    // The byte at fault read many refills after its line began, or after
    // the character; only '\n' ends a line.
    {"a 1\n  c " + std::string(40, '9') + " d", "a  1\nc  2147483647\n",
     stop::malformed, "line 2, column 5: number after 'c' is out of range"},
    {"a 1\n  c -" + std::string(40, '9'), "a  1\nc  -2147483648\n",
     stop::malformed, "line 2, column 5: number after 'c' is out of range"},
    {"a 1 b 2 c" + std::string(30, '\t') + "+", "a  1\nb  2\nc  0\n",
     stop::malformed,
     "line 1, column 40: expected a number after 'c', found '+' with no digits "
     "after it"},
    {"a 1" + std::string(20, ' ') + "\n" + std::string(20, ' ') + "c\t\t\t\t-",
     "a  1\nc  0\n", stop::malformed,
     "line 2, column 26: expected a number after 'c', found '-' with no digits "
     "after it"},
    {"a 1\rb 2\rc\r", "a  1\nb  2\nc  2\n", stop::malformed,
     "line 1, column 9: input ended after 'c', before its number"},
    // Whether the input ended before the number goes by the bytes' places:
    // here the last one is a digit of the character's own value.
    {"5 55555555555", "5  2147483647\n", stop::malformed,
     "line 1, column 3: number after '5' is out of range"},
    // A byte-order mark's first two bytes, told from what they are: the
    // whole mark (cut between reads by the 1-byte refills), the same two
    // bytes with something else after them, the two apart, and the first
    // of a UTF-16 mark alone, where no second byte follows.
    {"\xef\xbb\xbf"
     "b 5\n",
     "\xef  0\n", stop::malformed,
     "line 1, column 2: expected a number after '\\xef', found '\\xbb' (the "
     "input starts like a UTF-8 byte-order mark)"},
    {"\xef\xbbX 5", "\xef  0\n", stop::malformed,
     "line 1, column 2: expected a number after '\\xef', found '\\xbb' (the "
     "input starts like a UTF-8 byte-order mark)"},
    {"\xff\xfe"
     "b",
     "\xff  0\n", stop::malformed,
     "line 1, column 2: expected a number after '\\xff', found '\\xfe' (the "
     "input starts like a UTF-16 byte-order mark)"},
    {"\xef \xbb", "\xef  0\n", stop::malformed,
     "line 1, column 3: expected a number after '\\xef', found '\\xbb'"},
    {"\xfe", "\xfe  0\n", stop::malformed,
     "line 1, column 1: input ended after '\\xfe', before its number"},
};

std::string echo_name(const testing::TestParamInfo<echo_case>& info) {
  return spelled(info.param.input);
}

INSTANTIATE_TEST_SUITE_P(Cases, EchoCase, testing::ValuesIn(echo_cases),
                         echo_name);

// Each implementation of the loop, called directly on every case.
class EchoLoop : public Implementation<echo_loop> {};

TEST_P(EchoLoop, EchoesEveryCase) {
  for (const echo_case& k : echo_cases) expect_echo(k, GetParam().function);
}

INSTANTIATE_TEST_SUITE_P(All, EchoLoop, every_implementation(&kernels::echo),
                         implementation_name());

TEST(Echo, ReportsAReadError) {
  input_buffer buf(memory_source("a 1 b", 1 << 16, EIO));
  std::istream in(&buf);
  std::ostringstream out;
  cls ss(' ', 0);
  const outcome o = echo(in, buf, out, ss);
  EXPECT_EQ(o.why, stop::input_error);
  EXPECT_EQ(out.str(), "a  1\nb  1\n");
}

// A failed read that names no error is a read error all the same, not the
// end of the input: the program must not exit 0 with nothing said.
TEST(Echo, AFailedReadThatNamesNoErrorIsAReadError) {
  input_buffer buf([](char*, std::size_t) { return io_result{-1, 0}; });
  std::istream in(&buf);
  std::ostringstream out;
  cls ss(' ', 0);
  EXPECT_EQ(echo(in, buf, out, ss).why, stop::input_error);
  EXPECT_NE(buf.error(), 0);
}

TEST(Echo, ABadStreamIsAReadError) {
  input_buffer buf(memory_source("a 1"));
  std::istream in(&buf);
  in.setstate(std::ios_base::badbit);
  std::ostringstream out;
  cls ss(' ', 0);
  EXPECT_EQ(echo(in, buf, out, ss).why, stop::input_error);
  EXPECT_EQ(out.str(), "   0\n");
}

TEST(Echo, StopsWhenOutputFails) {
  input_buffer buf(memory_source("a 1 b 2 c 3"));
  std::istream in(&buf);
  std::ostringstream out;
  out.setstate(std::ios_base::badbit);
  cls ss(' ', 0);
  EXPECT_EQ(echo(in, buf, out, ss).why, stop::output_error);
  EXPECT_EQ(buf.position(), 3);  // one record read, no more
}

TEST(Echo, TestsTheFlagBeforeEveryRead) {
  input_buffer buf(memory_source("a 1"));
  std::istream in(&buf);
  std::ostringstream out;
  cls ss(' ', 0);
  II = 1;
  const outcome o = echo(in, buf, out, ss);
  II = 0;
  EXPECT_EQ(o.why, stop::flag);
  EXPECT_EQ(out.str(), "");
}

// The echo loop's line end on the program's own output buffer when the
// stream is tied, flushes after each insertion or pads the first one: the
// writes the sink sees and the tie's flushes must be those of the standard
// insertions, record by record.
TEST(OwnBuffers, EchoLineEndsFollowTheStreamsSetUp) {
  struct chunks {
    std::shared_ptr<std::string> log = std::make_shared<std::string>();
    io_result operator()(const char* p, std::size_t n) const {
      log->append(p, n).append("|");
      return {static_cast<std::ptrdiff_t>(n), 0};
    }
  };
  enum class set_up { tied, unitbuf, width };
  for (const set_up k : {set_up::tied, set_up::unitbuf, set_up::width}) {
    const std::string input = "a 1 b -22\nc 333";
    chunks got_sink, want_sink;
    limited_sink got_tie(std::string::npos), want_tie(std::string::npos);
    {
      output_buffer got_ob(got_sink, 64), want_ob(want_sink, 64);
      std::ostream got(&got_ob), want(&want_ob);
      std::ostream got_tied(&got_tie), want_tied(&want_tie);
      for (auto [out, tie] :
           {std::pair{&got, &got_tied}, std::pair{&want, &want_tied}}) {
        if (k == set_up::tied) out->tie(tie);
        if (k == set_up::unitbuf) out->setf(std::ios_base::unitbuf);
        if (k == set_up::width) out->width(7);
      }
      input_buffer ib(memory_source(input), nullptr, 64);
      std::istream in(&ib);
      cls got_record(' ', 0);
      echo(in, ib, got, got_record);
      // The same by the standard operators alone.
      std::istringstream ref(input);
      standard_echo(ref, want);
    }
    EXPECT_EQ(*got_sink.log, *want_sink.log) << static_cast<int>(k);
    EXPECT_EQ(got_tie.syncs, want_tie.syncs) << static_cast<int>(k);
  }
}

// The echo loop on the program's own output buffer over a sink that fails
// after so many bytes, against the standard operators on a twin: the loop
// stops at the first line whose writing fails, having read no further,
// and no line end goes in place on a stream that has failed.
TEST(OwnBuffers, EchoStopsWhereTheOutputFails) {
  const std::string input = "a 1 b -22\nc 333 d 4444 e 55555 f 666666 g 7";
  warm_classic_cache();  // the record and the line end in place from the first
  for (std::size_t size : {1u, 5u, 6u, 7u, 16u}) {
    for (std::size_t limit = 0; limit <= 50; ++limit) {
      SCOPED_TRACE(std::to_string(size) + " " + std::to_string(limit));
      memory_sink got_sink, want_sink;
      got_sink.limit = want_sink.limit = limit;
      output_buffer got_ob(got_sink, size), want_ob(want_sink, size);
      std::ostream got(&got_ob), want(&want_ob);
      input_buffer got_ib(memory_source(input), nullptr, 64);
      input_buffer want_ib(memory_source(input), nullptr, 64);
      std::istream got_in(&got_ib), want_in(&want_ib);
      ASSERT_TRUE(plain_record_output(got));
      cls ss(' ', 0);
      const outcome o = echo(got_in, got_ib, got, ss);
      const stop why =
          standard_echo(want_in, want) ? stop::end : stop::output_error;
      ASSERT_EQ(o.why, why);
      EXPECT_EQ(got_ib.position(), want_ib.position());
      EXPECT_EQ(got.rdstate(), want.rdstate());
      EXPECT_EQ(areas::put_area(got_ob), areas::put_area(want_ob));
      EXPECT_EQ(*got_sink.text, *want_sink.text);
    }
  }
}

}  // namespace
