#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>

#include "cls.h"
#include "echo.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

struct mark_case {
  std::string input;
  std::string what;  // the diagnostic; the echo is the first byte with 0
};

// Read a byte at a time and in one read: the words do not depend on how
// much of the input is at hand.
TEST(ByteOrderMark, SaidAfterTheDiagnosticAtTheInputsStart) {
  const mark_case cases[] = {
      {"\xef\xbb\xbf"
       "b 5\n",
       "line 1, column 2: expected a number after '\\xef', found '\\xbb' "
       "(the input starts like a UTF-8 byte-order mark)"},
      {std::string("\xff\xfe"
                   "b\0 \0"
                   "5\0",
                   8),
       "line 1, column 2: expected a number after '\\xff', found '\\xfe' "
       "(the input starts like a UTF-16 byte-order mark)"},
      {std::string("\xfe\xff\0b\0 \0"
                   "5",
                   8),
       "line 1, column 2: expected a number after '\\xfe', found '\\xff' "
       "(the input starts like a UTF-16 byte-order mark)"},
  };
  for (const mark_case& k : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      input_buffer buf(memory_source(k.input, chunk), nullptr, 64);
      std::istream in(&buf);
      memory_sink sink;
      output_buffer ob(sink, 64);
      std::ostream out(&ob);
      cls ss(' ', 0);
      const outcome o = echo(in, buf, out, ss);
      out.flush();
      EXPECT_EQ(o.why, stop::malformed);
      EXPECT_EQ(o.what, k.what) << testing::PrintToString(k.input);
      EXPECT_EQ(*sink.text, k.input.substr(0, 1) + "  0\n");  // as before
    }
  }
}

TEST(ByteOrderMark, NotSaidElsewhere) {
  // The same bytes after a record or a space, in the other order, or
  // where the input ends after the first.
  const mark_case cases[] = {
      {"a 1 \xef\xbb\xbf",
       "line 1, column 6: expected a number after '\\xef', found '\\xbb'"},
      {" \xff\xfe",
       "line 1, column 3: expected a number after '\\xff', found '\\xfe'"},
      {"\xbb\xef",
       "line 1, column 2: expected a number after '\\xbb', found '\\xef'"},
      {"\xef\xbc",
       "line 1, column 2: expected a number after '\\xef', found '\\xbc'"},
      {"\xef\n",
       "line 1, column 1: input ended after '\\xef', before its number"},
  };
  for (const mark_case& k : cases) {
    input_buffer buf(memory_source(k.input), nullptr, 64);
    std::istream in(&buf);
    memory_sink sink;
    output_buffer ob(sink, 64);
    std::ostream out(&ob);
    cls ss(' ', 0);
    const outcome o = echo(in, buf, out, ss);
    EXPECT_EQ(o.why, stop::malformed);
    EXPECT_EQ(o.what, k.what) << testing::PrintToString(k.input);
  }
}

}  // namespace
