#include "echo.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>
#include <utility>

#include "diagnosis.h"
#include "output_buffer.h"
#include "test_support.h"

// A way of the loop by its name in a failure's message.
void PrintTo(const echo_way& w, std::ostream* out);
void PrintTo(const echo_way& w, std::ostream* out) { *out << w.name; }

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

using echo_loop = outcome (*)(std::istream&, input_buffer&, std::ostream&,
                              cls&);

// Small refills, so records and white space cross buffer boundaries, and
// large ones, where records are read in place; into a string stream and
// into the program's own output buffer, where they are written in place.
void expect_echo(const echo_case& k, echo_loop loop) {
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

class Echo : public testing::TestWithParam<echo_case> {};

TEST_P(Echo, EchoesEachReadAndSaysWhyItStopped) {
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
};

std::string echo_name(const testing::TestParamInfo<echo_case>& info) {
  return spelled(info.param.input);
}

INSTANTIATE_TEST_SUITE_P(Cases, Echo, testing::ValuesIn(echo_cases), echo_name);

// Each way the loop is built, called directly on every case; the ways
// this processor lacks show as skipped.
class EchoWay : public testing::TestWithParam<echo_way> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here()) {
      GTEST_SKIP() << "the processor lacks " << GetParam().name;
    }
  }
};

TEST_P(EchoWay, EchoesEveryCase) {
  for (const echo_case& k : echo_cases) expect_echo(k, GetParam().loop);
}

std::string way_name(const testing::TestParamInfo<echo_way>& w) {
  return w.param.name;
}

INSTANTIATE_TEST_SUITE_P(All, EchoWay,
                         testing::ValuesIn(echo_ways,
                                           echo_ways + echo_way_count),
                         way_name);

TEST(Echo, ReportsAReadError) {
  input_buffer buf(memory_source("a 1 b", 1 << 16, EIO));
  std::istream in(&buf);
  std::ostringstream out;
  cls ss(' ', 0);
  const outcome o = echo(in, buf, out, ss);
  EXPECT_EQ(o.why, stop::input_error);
  EXPECT_EQ(out.str(), "a  1\nb  1\n");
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

TEST(Quote, WritesBytesAsCDoes) {
  const std::pair<int, const char*> rows[] = {
      {'y', "'y'"},      {' ', "' '"},     {'\n', "'\\n'"},   {'\t', "'\\t'"},
      {'\r', "'\\r'"},   {'\v', "'\\v'"},  {'\f', "'\\f'"},   {'\0', "'\\0'"},
      {'\'', "'\\''"},   {'\\', "'\\\\'"}, {0x7f, "'\\x7f'"}, {0x1b, "'\\x1b'"},
      {0xe9, "'\\xe9'"}, {'~', "'~'"},
  };
  for (const auto& r : rows) EXPECT_EQ(quote(r.first), r.second);
}

}  // namespace
