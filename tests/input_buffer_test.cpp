/*
 * Drives the program's input buffer over a source held in memory and checks the bytes it hands
 * out, its position and read error, and the lines, marks and graphs its history reports. Reads and
 * buffers of a few bytes force refills in the middle of a text. Copies of a source or sink share
 * their counters and text, so a test can still look at them after handing one over.
 */
#include "input_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <stdexcept>
#include <string>

#include "output_buffer.h"
#include "platform.h"
#include "test_support.h"

namespace {

// Reads straight from the buffer, so white space is kept; b can still be asked for its position,
// error and history afterwards.
std::string drain(input_buffer& b) {
  std::istream in(&b);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InputBuffer, HandsOutEveryByteAcrossRefills) {
  std::string bytes;
  // Steps of 7 run through all 256 byte values, 0xff among them, which must not be taken for the
  // end of input.
  for (int k = 0; k < 1000; ++k) bytes += static_cast<char>(k * 7);
  input_buffer b(memory_source(bytes, 13), nullptr, 64);
  EXPECT_EQ(drain(b), bytes);
  EXPECT_EQ(b.position(), 1000);
  EXPECT_EQ(b.error(), 0);
}

TEST(InputBuffer, CountsLines) {
  input_buffer b(memory_source("a\nb\n\nc", 2), nullptr, 3);
  std::istream in(&b);
  EXPECT_EQ(b.history().line(b.next()), 1);
  in.ignore(2);  // "a\n"
  EXPECT_EQ(b.history().line(b.next()), 2);
  in.ignore(3);  // "b\n\n"
  EXPECT_EQ(b.history().line(b.next()), 4);
  in.ignore(5);  // "c" and the end
  EXPECT_EQ(b.history().line(b.next()), 4);
}

TEST(InputBuffer, CountsLinesInLongRuns) {
  // Long enough for the word-at-a-time count, with bytes that differ from
  // '\n' in one bit only.
  std::string text(9000, '\n');
  for (std::size_t k = 0; k < 3000; ++k)
    text += "\x8a\x0b\x08\n\n\x0a\xff"[k % 7];
  const auto lines = std::count(text.begin(), text.end(), '\n');
  input_buffer b(memory_source(text + "x"), nullptr, 4096);
  std::istream in(&b);
  in.ignore(static_cast<std::streamsize>(text.size()));
  EXPECT_EQ(b.history().line(b.next()), 1 + lines);
  EXPECT_EQ(b.sgetc(), 'x');
}

TEST(InputBuffer, AtTheEndALastLineEndStartsNoLine) {
  input_buffer b(memory_source("a\nb\n"));
  drain(b);
  // Both line ends have been taken, yet no byte follows the second, so the answer is 2 and not 3.
  EXPECT_EQ(b.history().line(b.next()), 2);
}

// What a diagnostic needs, kept across refills of three bytes.
TEST(InputBuffer, KnowsTheBytesAroundARecord) {
  input_buffer b(memory_source(" \t\r\n\v\fx  \n y \n", 3), nullptr, 4);
  std::istream in(&b);
  b.mark();
  EXPECT_EQ(b.history().first_since_mark().at, -1);  // nothing read yet
  EXPECT_EQ(b.history().before(b.next()), -1);
  in.ignore(7);  // up to and with the x
  EXPECT_EQ(b.history().first_since_mark().at, 6);
  EXPECT_EQ(b.history().first_since_mark().value, 'x');
  EXPECT_EQ(b.history().before(b.next()), 'x');
  b.mark();
  b.sbumpc();  // two spaces: none since the new mark, and no refill yet
  b.sbumpc();
  EXPECT_EQ(b.history().first_since_mark().at, -1);
  EXPECT_EQ(b.history().before(b.next()), ' ');
  drain(b);
  const auto first = b.history().first_since_mark();
  EXPECT_EQ(first.at, 11);
  EXPECT_EQ(first.value, 'y');
  const auto last = b.history().last_graph();
  EXPECT_EQ(last.at, 11);
  EXPECT_EQ(last.value, 'y');
  EXPECT_EQ(last.line, 3);
}

TEST(InputBuffer, KnowsTheLastGraphWhileItIsInTheBuffer) {
  input_buffer b(memory_source("a\n\nb\n"));
  EXPECT_EQ(b.sgetc(), 'a');
  // Nothing has been taken yet: the b is found ahead of the read position, since the history
  // covers bytes that are read in but still waiting.
  const auto last = b.history().last_graph();
  EXPECT_EQ(last.at, 3);
  EXPECT_EQ(last.value, 'b');
  EXPECT_EQ(last.line, 3);
}

TEST(InputBuffer, TheEndIsFinal) {
  memory_source src("x");
  input_buffer b(src);
  drain(b);
  const int reads = *src.reads;
  EXPECT_EQ(b.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(*src.reads, reads);  // a terminal would wait for a second end
}

TEST(InputBuffer, KeepsTheReadError) {
  input_buffer b(memory_source("ab", 1 << 16, EIO));
  EXPECT_EQ(drain(b), "ab");
  EXPECT_EQ(b.error(), EIO);
}

TEST(InputBuffer, FlushesItsTieOnlyBeforeReading) {
  memory_sink sink;
  output_buffer ob(sink);
  std::ostream out(&ob);
  // One byte per read makes the second sbumpc refill too, and so flush again.
  memory_source src("ab", 1);
  input_buffer b(src, &out);
  out << "one";
  EXPECT_EQ(b.sbumpc(), 'a');  // refills: the output goes out first
  EXPECT_EQ(*sink.text, "one");
  out << "two";
  EXPECT_EQ(b.sbumpc(), 'b');
  EXPECT_EQ(*sink.text, "onetwo");
}

TEST(InputBuffer, StopsReadingOnceTheTieHasFailed) {
  memory_sink sink;
  // The first write fails, so the flush before the refill fails and the source is never called.
  sink.limit = 0;
  output_buffer ob(sink);
  std::ostream out(&ob);
  memory_source src("ab");
  input_buffer b(src, &out);
  out << "x";
  EXPECT_EQ(b.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(*src.reads, 0);
  EXPECT_TRUE(out.bad());
}

TEST(ReadSize, SmallAtAConsoleLargeElsewhere) {
  EXPECT_EQ(read_size(true), 16u << 10);  // every Windows console serves it
  EXPECT_EQ(read_size(false), 128u << 10);
}

TEST(Buffers, ASizeOfZeroIsRefused) {
  EXPECT_THROW(output_buffer(memory_sink{}, 0), std::invalid_argument);
  EXPECT_THROW(input_buffer(memory_source(""), nullptr, 0),
               std::invalid_argument);
}

}  // namespace
