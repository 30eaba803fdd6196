#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cls.h"
#include "echo.h"
#include "input_buffer.h"
#include "line_count.h"
#include "output_buffer.h"
#include "platform.h"
#include "record_scan.h"
#include "space_search.h"
#include "test_support.h"

namespace {

std::string drain(input_buffer& b) {
  std::istream in(&b);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InputBuffer, HandsOutEveryByteAcrossRefills) {
  std::string bytes;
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

// Both ways of counting, on every length and alignment up to a few
// hundred bytes, with bytes that differ from '\n' in one bit only.
TEST(LineCount, VectorsAndWordsAgree) {
  std::string text;
  for (std::size_t k = 0; k < 700; ++k)
    text += "\n\x8a\x0b\x08\n\n\x0a\xff\x0e\x4a"[(k * 7 + k / 13) % 10];
  for (std::size_t from = 0; from < 20; ++from) {
    for (std::size_t to = from; to <= text.size(); to += 1 + to / 40) {
      const char* p = text.data() + from;
      const char* e = text.data() + to;
      const auto lines = std::count(p, e, '\n');
      ASSERT_EQ(count_lines(p, e), lines) << from << " " << to;
      ASSERT_EQ(count_lines_by_word(p, e), lines) << from << " " << to;
    }
  }
}

// The last line end, both ways, on every length and alignment, with bytes
// that differ from '\n' in one bit only and long stretches with none.
TEST(LineCount, LastLineEndBothWays) {
  std::string text(300, '\x0b');
  for (std::size_t k : {0u, 1u, 15u, 16u, 17u, 100u, 255u}) text[k] = '\n';
  text += std::string(300, '\x8a');
  for (std::size_t from = 0; from < 20; ++from) {
    for (std::size_t to = from; to <= text.size(); to += 1 + to / 50) {
      const char* p = text.data() + from;
      const char* e = text.data() + to;
      const char* want = nullptr;
      for (const char* q = p; q != e; ++q) {
        if (*q == '\n') want = q;
      }
      ASSERT_EQ(last_line_end(p, e), want) << from << " " << to;
      ASSERT_EQ(last_line_end_by_word(p, e), want) << from << " " << to;
    }
  }
}

// White space skipped both ways, on every length and alignment, with
// bytes next to white space in value in every place.
TEST(SkipWhiteSpace, VectorsAndWordsAgree) {
  std::string text(200, ' ');
  const char near[] = {'\x08', '\x0e', '\x1f', '!', '\x89', '\xa0', 'a'};
  for (std::size_t k = 0; k < text.size(); k += 7) {
    text[k] = "\t\n\v\f\r "[k % 6];
  }
  for (std::size_t stop = 0; stop < 60; ++stop) {
    std::string t = text;
    t[100 + stop] = near[stop % sizeof near];
    for (std::size_t from = 0; from < 20; ++from) {
      for (std::size_t to = from; to <= t.size(); to += 1 + to / 30) {
        const char* p = t.data() + from;
        const char* e = t.data() + to;
        const char* want = p;
        while (want != e && std::isspace(static_cast<unsigned char>(*want))) {
          ++want;
        }
        ASSERT_EQ(skip_white_space(p, e), want) << stop << " " << to;
        ASSERT_EQ(skip_white_space_by_word(p, e), want) << stop << " " << to;
      }
    }
  }
}

// Runs of line ends long enough to fill every counting lane of both ways
// many times over: a lane that overflows loses its count.
TEST(LineCount, LongRunsOfLineEnds) {
  for (const std::size_t size : {2047u, 2048u, 2049u, 4096u, 8200u, 70000u}) {
    const std::string text(size, '\n');
    const char* p = text.data();
    EXPECT_EQ(count_lines(p, p + size), static_cast<std::int64_t>(size));
    EXPECT_EQ(count_lines_by_word(p, p + size),
              static_cast<std::int64_t>(size));
  }
}

TEST(InputBuffer, AtTheEndALastLineEndStartsNoLine) {
  input_buffer b(memory_source("a\nb\n"));
  drain(b);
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

TEST(OutputBuffer, WritesOnlyWhenFullOrFlushed) {
  memory_sink sink;
  output_buffer ob(sink, 8);
  std::ostream out(&ob);
  out << "1234567";
  EXPECT_EQ(*sink.text, "");
  out << "89";
  EXPECT_EQ(*sink.text, "12345678");
  out.flush();
  EXPECT_EQ(*sink.text, "123456789");
}

TEST(OutputBuffer, WritesWhatItHoldsWhenItGoes) {
  memory_sink sink;
  {
    output_buffer ob(sink, 64);
    std::ostream out(&ob);
    out << "kept";
  }
  EXPECT_EQ(*sink.text, "kept");
}

TEST(OutputBuffer, FinishesShortWrites) {
  memory_sink sink;
  sink.chunk = 3;
  output_buffer ob(sink, 64);
  std::ostream out(&ob);
  out << std::string(50, 'z') << std::flush;
  EXPECT_EQ(*sink.text, std::string(50, 'z'));
  EXPECT_TRUE(out.good());
}

TEST(OutputBuffer, AFailedWriteStaysFailed) {
  memory_sink sink;
  sink.limit = 5;
  output_buffer ob(sink, 4);
  std::ostream out(&ob);
  out << "abcdefgh" << std::flush;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(ob.error(), ENOSPC);
  out.clear();
  sink.text->clear();  // even with room again, nothing more goes out
  out << "more" << std::flush;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(*sink.text, "");
}

// Bytes put one at a time into buffers of a few sizes over sinks that take
// so many bytes in writes of so many: the byte that finds the buffer full
// and the sink failing turns the stream bad there and then, the sink keeps
// what it took, and nothing is written after, though the sink has room again.
TEST(OutputBuffer, AWriteFailingWhenTheBufferIsFullTurnsTheStreamBad) {
  for (std::size_t size : {1u, 3u, 8u}) {
    for (std::size_t chunk : {1u, 2u, 64u}) {
      for (std::size_t limit = 0; limit <= 20; ++limit) {
        SCOPED_TRACE(std::to_string(size) + " " + std::to_string(chunk) + " " +
                     std::to_string(limit));
        memory_sink sink;
        sink.chunk = chunk;
        sink.limit = limit;
        output_buffer ob(sink, size);
        std::ostream out(&ob);
        // The write of the full buffer that cannot all go: when the byte
        // after the first multiple of size beyond limit is put.
        const std::size_t fails_at = (limit / size + 1) * size;
        std::size_t put = 0;
        while (out && put < 40) out.put(static_cast<char>('a' + put++ % 26));
        EXPECT_EQ(put, fails_at + 1);
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(ob.error(), ENOSPC);
        EXPECT_EQ(*sink.text, std::string("abcdefghijklmnopqrstu", limit));
        sink.text->clear();
        out.clear();
        out.put('x');
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(*sink.text, "");
      }
    }
  }
}

// The program's own buffers, where the record's text is read and written
// in place, against string streams, where the standard operators do it:
// every size of both buffers and reads of every length, so that the get
// and put areas end at every byte of every record. The first records fill
// the input buffer with digits, which stay past the end of later, shorter
// reads and must not be taken for more of a number.
TEST(OwnBuffers, ReadAndWriteAsTheStandardDoesAtEveryEdge) {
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
    for (std::size_t run = 0; run <= size + 8; ++run) {
      std::string spaces;
      for (std::size_t k = 0; k < run; ++k) spaces += " \t\n\v\f\r"[k % 6];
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

// Each read of a record until one fails, as fields and state.
std::string every_read(std::istream& in, bool use_record) {
  std::ostringstream s;
  cls r('q', 42);
  signed char c = 'q';
  std::int32_t i = 42;
  do {
    if (use_record) {
      in >> r;
      s << r;
    } else {
      in >> c >> i;
      s << c << "  " << i;
    }
    s << " (" << state(in) << ") ";
  } while (in);
  return s.str();
}

TEST(OwnBuffers, LongWhiteSpaceOverStaleBytesReadsAsTheStandard) {
  constexpr std::size_t size = 64;
  warm_classic_cache();  // the first read in place too
  for (const stale_run_input& k : stale_run_inputs(size)) {
    memory_source source(k.text, size);
    source.plan = k.plan;
    input_buffer ib(source, nullptr, size);
    std::istream in(&ib);
    ASSERT_TRUE(plain_input(in));
    std::istringstream want(k.text);
    const auto where = [&] {
      return testing::PrintToString(k.text) + " " +
             std::to_string(k.plan.size());
    };
    ASSERT_EQ(every_read(in, true), every_read(want, false)) << where();
    ASSERT_EQ(ib.position(), want.rdbuf()->pubseekoff(0, std::ios_base::cur,
                                                      std::ios_base::in))
        << where();
  }
}

TEST(OwnBuffers, LongWhiteSpaceOverStaleBytesEchoesEveryRecord) {
  constexpr std::size_t size = 64;
  warm_classic_cache();
  for (const stale_run_input& k : stale_run_inputs(size)) {
    std::istringstream ref(k.text);
    std::ostringstream want;
    signed char c = ' ';
    std::int32_t i = 0;
    while (ref) {
      ref >> c >> i;
      want << c << "  " << i << '\n';
    }
    memory_source source(k.text, size);
    source.plan = k.plan;
    input_buffer ib(source, nullptr, size);
    std::istream in(&ib);
    ASSERT_TRUE(plain_input(in));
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
      signed char c = ' ';
      std::int32_t i = 0;
      for (;;) {
        ref >> c >> i;
        want << c << "  " << i << '\n';
        if (!ref) break;
      }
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
      ASSERT_TRUE(plain_decimal(got));
      cls ss(' ', 0);
      const outcome o = echo(got_in, got_ib, got, ss);
      signed char c = ' ';
      std::int32_t i = 0;
      stop why = stop::end;
      for (;;) {
        want_in >> c >> i;
        want << c << "  " << i << '\n';
        if (!want) {
          why = stop::output_error;
          break;
        }
        if (!want_in) break;
      }
      ASSERT_EQ(o.why, why);
      EXPECT_EQ(got_ib.position(), want_ib.position());
      EXPECT_EQ(got.rdstate(), want.rdstate());
      EXPECT_EQ(areas::put_area(got_ob), areas::put_area(want_ob));
      EXPECT_EQ(*got_sink.text, *want_sink.text);
    }
  }
}

// Every digit count, both signs and the bounds, written into the program's
// own buffer against the standard insertion.
TEST(OwnBuffers, WritesEveryDigitCountAsTheStandardDoes) {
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
