/*
 * Checks how a cls record, a character and a 32-bit number, is written to and read from standard
 * streams. Writer tests compare the text put out, also under hex, showpos, width and a failed
 * stream. The reader table starts each case from the same record and compares three results of one
 * extraction: the record, the stream's state and the input left. Further tests cover repeated
 * reads, manipulators, a tied stream and a locale imbued midway.
 */
#include "cls.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "output_buffer.h"
#include "test_support.h"

namespace {

TEST(Writer, TextForms) {
  struct row {
    signed char c;
    std::int32_t i;
    std::string text;
  };
  // The text is the character, two spaces, then the number, so ' ' with 0 gives three spaces and a
  // 0. The row with '\0' passes its length of 4, as a string built from the bare literal would end
  // at the NUL.
  const std::vector<row> rows = {
      {'a', 10, "a  10"},
      {' ', 0, "   0"},
      {'x', -7, "x  -7"},
      {'7', 3, "7  3"},
      {'m', INT32_MIN, "m  -2147483648"},
      {'M', INT32_MAX, "M  2147483647"},
      {'\0', 1, std::string("\0  1", 4)},
      {static_cast<signed char>(0xe9), 2, "\xe9  2"},
  };
  for (const row& r : rows) {
    cls rec(r.c, r.i);
    EXPECT_EQ(text(rec), r.text);
  }
}

TEST(Writer, AddsNoLineEndAndChains) {
  cls s('a', 10);
  cls ss(' ', 0);
  std::ostringstream out;
  out << s << ss;
  EXPECT_EQ(out.str(), "a  10   0");
  EXPECT_TRUE(out.good());
}

TEST(Writer, FollowsTheStreamsOwnFormatting) {
  cls r('a', 10);
  std::ostringstream hex;
  hex << std::hex << r;
  EXPECT_EQ(hex.str(), "a  a");
  std::ostringstream pos;
  pos << std::showpos << r;
  EXPECT_EQ(pos.str(), "a  +10");
  std::ostringstream wide;
  // The width is used up by the first item, the character: 'a' is padded to three places, while
  // the two spaces and the 10 follow unpadded.
  wide.width(3);
  wide << r;
  EXPECT_EQ(wide.str(), "  a  10");
}

TEST(Writer, FailedStreamWritesNothing) {
  cls r('a', 10);
  std::ostringstream out;
  out.setstate(std::ios_base::failbit);
  out << r;
  EXPECT_EQ(out.str(), "");
}

TEST(Record, OtherConstructorTakesTheFirstCharacter) {
  cls word("xyz", 3);
  EXPECT_EQ(text(word), "x  3");
  // With no first character to take, an empty string and a null pointer both give '\0', which is
  // still written as a byte.
  cls empty("", 4);
  EXPECT_EQ(text(empty), std::string("\0  4", 4));
  cls null(static_cast<const char*>(nullptr), 5);
  EXPECT_EQ(text(null), std::string("\0  5", 4));
}

TEST(Record, CallOperatorReturnsTheRecord) {
  cls r('a', 1);
  EXPECT_EQ(&r(), &r);
}

// One read from input into ('q', 42): the record's text, the stream's
// state and what is left unread.
struct read_case {
  std::string input;
  std::string text;
  std::string state;
  std::string left;
};

class ReaderCase : public testing::TestWithParam<read_case> {};

TEST_P(ReaderCase, ReadsLikeFormattedExtraction) {
  const read_case& k = GetParam();
  // Starting from ('q', 42) shows which fields a failed read left alone: "b" gives "b  42", while
  // "x y" gives "x  0".
  cls r('q', 42);
  std::istringstream in(k.input);
  in >> r;
  EXPECT_EQ(text(r), k.text);
  EXPECT_EQ(state(in), k.state);
  // The state is compared before this clears it, and the clearing comes before the rest is read,
  // since a failed stream would give up nothing more.
  in.clear();
  EXPECT_EQ(rest(in), k.left);
}

const read_case read_cases[] = {
    // Records.
    {"b 5\n", "b  5", "good", "\n"},
    {"b5", "b  5", "eof", ""},
    {" \t\n\v\f\r b \n 5 x", "b  5", "good", " x"},
    {"-7", "-  7", "eof", ""},
    {"7-3", "7  -3", "eof", ""},
    {"++3 ", "+  3", "good", " "},
    {"a 007", "a  7", "eof", ""},
    {"a 0x1", "a  0", "good", "x1"},
    {"a 1.5", "a  1", "good", ".5"},
    {"a 12b", "a  12", "good", "b"},
    {std::string("\0 5", 3), std::string("\0  5", 4), "eof", ""},
    {"\xff 5", "\xff  5", "eof", ""},
    {"a 2147483647", "a  2147483647", "eof", ""},
    {"a -2147483648 ", "a  -2147483648", "good", " "},
    // Ends before a character: nothing changes.
    {"", "q  42", "fail eof", ""},
    {" \n\t\r", "q  42", "fail eof", ""},
    // Ends after the character: only the character changes.
    {"b", "b  42", "fail eof", ""},
    {"b \n ", "b  42", "fail eof", ""},
    {"   0", "0  42", "fail eof", ""},
    // Not a number after the character: 0, and the byte stays.
    {"x y", "x  0", "fail", "y"},
    {"a -x", "a  0", "fail", "x"},
    {"a - 1", "a  0", "fail", " 1"},
    {"a +", "a  0", "fail eof", ""},
    {"a ,1", "a  0", "fail", ",1"},
    // Out of range: the bound, and the digits are used up.
    {"a 2147483648", "a  2147483647", "fail eof", ""},
    {"a -2147483649 ", "a  -2147483648", "fail", " "},
    {"a 99999999999999999999999x", "a  2147483647", "fail", "x"},
    {"a -99999999999999999999999", "a  -2147483648", "fail eof", ""},
};

// The inputs in the table must differ, as each test is named from its input alone and GoogleTest
// refuses duplicate names.
std::string read_name(const testing::TestParamInfo<read_case>& info) {
  return spelled(info.param.input);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderCase, testing::ValuesIn(read_cases),
                         read_name);

TEST(Reader, TwoReadsFromOneStream) {
  cls r('q', 0);
  std::istringstream in("12 34");
  in >> r;
  EXPECT_EQ(text(r), "1  2");
  in >> r;
  EXPECT_EQ(text(r), "3  4");
  EXPECT_EQ(state(in), "eof");
}

TEST(Reader, ReadAfterTheEndChangesNothing) {
  cls r('q', 0);
  std::istringstream in("b 5");
  in >> r;
  EXPECT_EQ(state(in), "eof");
  in >> r;
  EXPECT_EQ(text(r), "b  5");
  EXPECT_EQ(state(in), "fail eof");
}

TEST(Reader, FailedStreamReadsNothing) {
  cls r('q', 0);
  std::istringstream in("b 5");
  in.setstate(std::ios_base::failbit);
  in >> r;
  EXPECT_EQ(text(r), "q  0");
  in.clear();
  EXPECT_EQ(rest(in), "b 5");
}

TEST(Reader, TextOfASpaceRecordReadsDifferently) {
  cls space(' ', 0);
  // The input is "   0 9": the record's own space is skipped as white space, so '0' becomes the
  // character and 9 the number.
  std::istringstream in(text(space) + " 9");
  cls r('q', 1);
  in >> r;
  EXPECT_EQ(text(r), "0  9");
}

TEST(Reader, FollowsTheStreamsOwnFormatting) {
  cls r('q', 0);
  std::istringstream hex("a ff");
  hex >> std::hex >> r;
  EXPECT_EQ(text(r), "a  255");
  std::istringstream any("a 0x10");
  // With no base set, the prefix decides, so 0x10 reads as 16; in decimal the read would stop at
  // the x with 0.
  any.unsetf(std::ios_base::basefield);
  any >> r;
  EXPECT_EQ(text(r), "a  16");
  std::istringstream raw(" a5");
  // Without skipping, the leading space is itself the character, and the number then meets 'a',
  // which stores 0 and fails.
  raw >> std::noskipws >> r;
  EXPECT_EQ(text(r), "   0");
  EXPECT_EQ(state(raw), "fail");
}

TEST(Reader, FlushesTheTiedStreamFirst) {
  memory_sink sink;
  output_buffer ob(sink);
  std::ostream out(&ob);
  std::istringstream in("b 5");
  in.tie(&out);
  out << "prompt";
  cls r('q', 0);
  in >> r;
  // Nothing here flushes out, so the prompt can reach the sink only through the read flushing its
  // tied stream.
  EXPECT_EQ(*sink.text, "prompt");
  EXPECT_EQ(text(r), "b  5");
}

// Digits grouped by threes with a comma.
struct comma_grouping : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  // The grouping is the character with value 3, not the digit '3', and its last entry repeats:
  // 1234567 becomes 1,234,567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(Record, FollowsTheStreamsLocaleOnceImbued) {
  // The locale owns the facet and deletes it with its last copy, so there is no delete here.
  const std::locale by_threes(std::locale::classic(), new comma_grouping);
  cls r('a', 1234567);
  std::ostringstream out;
  out << r << ' ';  // first with the classic locale
  // The same stream is written before and after the change, so anything kept from the first write
  // would show as a second number without commas.
  out.imbue(by_threes);
  out << r;
  EXPECT_EQ(out.str(), "a  1234567 a  1,234,567");

  std::istringstream in("a 1234 b 1,234");
  in >> r;
  EXPECT_EQ(text(r), "a  1234");
  // Under the classic locale the second number would stop at the comma with 1; after this it reads
  // as 1234.
  in.imbue(by_threes);
  in >> r;
  EXPECT_EQ(text(r), "b  1234");
  EXPECT_EQ(state(in), "eof");
}

}  // namespace
