// The record's reader and writer at the edges of the buffers and of the
// stream's state that a table row cannot reach: bytes already in a put
// area, get areas that end anywhere in a record, callbacks and words of
// the user's own. Each holds the record's operators on one stream to the
// standard operators on an identical twin.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cls.h"
#include "input_buffer.h"
#include "test_support.h"

namespace {

// A word of the user's, taken during static initialisation: the record's
// operators must leave it as the standard ones do.
const int early_slot = std::ios_base::xalloc();

TEST(PutArea, TheBytesAfterTheTextStayAsTheyWere) {
  std::ostringstream o("0123456789ABCDEFGHIJ");
  cls r('a', 1);
  o << r;
  EXPECT_EQ(o.str(), "a  1456789ABCDEFGHIJ");
}

// Two reads, a write where the reading got to, then everything read back.
TEST(PutArea, AnInAndOutStringReadsBackWhatWasWritten) {
  const std::string input = "a 1 b 22 c 333 d 4444 e 55555 f 666666 g 7";
  for (std::int32_t n : {0, 5, -12345, 2147483647}) {
    SCOPED_TRACE(n);
    std::stringstream a(input);
    std::stringstream b(input);
    cls r('q', 0);
    a >> r >> r;
    signed char c = 0;
    std::int32_t i = 0;
    b >> c >> i >> c >> i;
    const auto at = a.tellg();
    ASSERT_EQ(at, b.tellg());
    a.seekp(at);
    b.seekp(at);
    cls w('z', n);
    a << ' ' << w;
    b << ' ' << static_cast<signed char>('z') << "  " << n;
    a.seekg(at);
    b.seekg(at);
    EXPECT_EQ(read_all(a, true), read_all(b, false));
    EXPECT_EQ(a.str(), b.str());
  }
}

// A tee, a byte counter or a buffer that transforms what it is given
// sees its virtual calls: the record's writer must make the same ones.
TEST(UserBuffer, SeesTheSameCallsAsUnderTheStandardInsertion) {
  user_buffer::config k;
  k.room = 64;
  user_buffer a(k);
  user_buffer b(k);
  std::ostream oa(&a);
  std::ostream ob(&b);
  for (std::int32_t n : {5, -7, 1234567, INT32_MIN}) {
    cls r('a', n);
    oa << r;
    ob << static_cast<signed char>('a') << "  " << n;
    EXPECT_EQ(a.xsputn_calls, b.xsputn_calls) << n;
    EXPECT_EQ(a.xsputn_bytes, b.xsputn_bytes) << n;
    EXPECT_EQ(a.log, b.log) << n;
  }
  oa.flush();
  ob.flush();
  EXPECT_EQ(a.probe(), b.probe());
}

// Records whose numbers the bytes after any cut would extend.
const char* const long_records[] = {
    "a 1 b 22 ",           "a 12345 b -678901 ",
    "a 0000000000012 b 1", "m -2147483648 M 2147483647 ",
    "a 2147483648 ",       "x 123456789 y 1234567890 z 12345678901",
    "a +99 b -0 ",
};

// A user's buffer whose first get area ends at every byte of the input,
// over memory where the bytes after the area are the input's next ones.
TEST(GetArea, EndingAtEveryByteOfAUsersBuffer) {
  for (const char* input : long_records) {
    const std::string s = input;
    for (std::size_t cut = 1; cut <= s.size(); ++cut) {
      SCOPED_TRACE(s + " cut at " + std::to_string(cut));
      user_buffer::config k;
      k.input = s;
      k.plan = {cut};
      user_buffer a(k);
      user_buffer b(k);
      std::istream ia(&a);
      std::istream ib(&b);
      ASSERT_EQ(read_all(ia, true), read_all(ib, false));
      ASSERT_EQ(a.probe(), b.probe());
    }
  }
}

// The program's own buffer, whose reads end at every byte of the input,
// over a buffer whose bytes past the end are digits from an earlier read.
TEST(GetArea, EndingAtEveryByteOfTheProgramsOwnBuffer) {
  constexpr std::size_t size = 64;
  // A first read that fills the buffer with one record, (z, 7), whose
  // digits run to its end.
  const std::string stale = "z " + std::string(size - 3, '0') + "7";
  ASSERT_EQ(stale.size(), size);
  for (const char* input : long_records) {
    const std::string s = " " + std::string(input);
    for (std::size_t cut = 1; cut <= s.size(); ++cut) {
      SCOPED_TRACE(std::string(input) + " cut at " + std::to_string(cut));
      auto source = [&] {
        memory_source m(stale + s, size);
        m.plan = {size, cut};
        return m;
      };
      input_buffer a(source(), nullptr, size);
      input_buffer b(source(), nullptr, size);
      std::istream ia(&a);
      std::istream ib(&b);
      ASSERT_EQ(read_all(ia, true), read_all(ib, false));
      ASSERT_EQ(a.position(), b.position());
    }
  }
}

// A user's imbue callback that reads a record and writes it back: it runs
// after the stream's locale has changed, and must see the new one.
struct on_imbue {
  bool use_record;
  std::string seen;
};

const int on_imbue_slot = std::ios_base::xalloc();

void read_on_imbue(std::ios_base::event ev, std::ios_base& s, int slot) {
  if (ev != std::ios_base::imbue_event) return;
  auto* k = static_cast<on_imbue*>(s.pword(slot));
  auto& io = dynamic_cast<std::iostream&>(s);
  if (k->use_record) {
    cls r('q', 0);
    io >> r;
    io << r;
    k->seen = text(r);
  } else {
    signed char c = 'q';
    std::int32_t i = 0;
    io >> c >> i;
    io << c << "  " << i;
    k->seen = fields(c, i);
  }
  k->seen += " " + state(io);
}

TEST(Callback, AReadInsideAnImbueCallbackSeesTheNewLocale) {
  const std::string input = "a 1 b 1_234              c 3              ";
  std::stringstream a(input);
  std::stringstream b(input);
  on_imbue ka{true, ""};
  on_imbue kb{false, ""};
  cls r('q', 0);
  a >> r;  // the record's first use on the stream
  signed char c = 0;
  std::int32_t i = 0;
  b >> c >> i;
  a.pword(on_imbue_slot) = &ka;
  b.pword(on_imbue_slot) = &kb;
  a.register_callback(read_on_imbue, on_imbue_slot);
  b.register_callback(read_on_imbue, on_imbue_slot);
  a.imbue(grouped());
  b.imbue(grouped());
  EXPECT_EQ(ka.seen, kb.seen);
  EXPECT_EQ(a.str(), b.str());
}

// copyfmt copies the source's words: a user's word in the target that
// the source never had must fare as it does beside the standard operators.
TEST(IosStorage, CopyfmtFromAStreamTheRecordWasUsedOn) {
  const int late_slot = std::ios_base::xalloc();
  std::istringstream from_a("a 1");
  std::istringstream from_b("a 1");
  cls r('q', 0);
  from_a >> r;
  signed char c = 0;
  std::int32_t i = 0;
  from_b >> c >> i;
  std::istringstream to_a;
  std::istringstream to_b;
  for (std::istringstream* to : {&to_a, &to_b}) {
    to->iword(early_slot) = 5;
    to->iword(late_slot) = 6;
  }
  to_a.copyfmt(from_a);
  to_b.copyfmt(from_b);
  EXPECT_EQ(to_a.iword(early_slot), to_b.iword(early_slot));
  EXPECT_EQ(to_a.iword(late_slot), to_b.iword(late_slot));
  // And the target reads as the standard reads, after an imbue.
  to_a.str("b 1_234              ");
  to_b.str("b 1_234              ");
  to_a.imbue(grouped());
  to_b.imbue(grouped());
  EXPECT_EQ(read_all(to_a, true), read_all(to_b, false));
}

// init() again drops the stream's words and callbacks without a call to
// any of them: the record's operators, which keep nothing in a stream,
// read and write on as before (LeakSanitizer, under the sanitizer
// presets, tells of anything left behind).
TEST(IosStorage, InitAgainLeavesNothingBehind) {
  std::istringstream in("a 1 b 2");
  std::ostringstream out;
  cls r('q', 0);
  in >> r;
  out << r;
  reopen::init_again(in);
  reopen::init_again(out);
  in >> r;
  out << r;
  EXPECT_EQ(text(r), "b  2");
  EXPECT_EQ(state(in), "eof");
  EXPECT_EQ(out.str(), "a  1b  2");
}

}  // namespace
