// The echo loop taking runs of records against the same loop going record
// by record: every byte written, the streams' states, the last record, why
// the loop stopped and how far each buffer got must agree, at every read
// size, buffer size and run length.
#include "echo_run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "echo.h"
#include "implementations.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "record_scan.h"
#include "test_support.h"
#include "x86/record_window.h"

namespace {

// The hooks as a test sets them, put back when it ends.
class run_hooks {
 public:
  run_hooks() : saved_(echo_run_test) {}
  ~run_hooks() {
    echo_run_test = saved_;
    II = 0;
  }
  run_hooks(const run_hooks&) = delete;
  run_hooks& operator=(const run_hooks&) = delete;

 private:
  echo_run_hooks saved_;
};

// Calls of the hook so far, and the call on which it ends a run (every
// k-th) or sets II; 0 for never.
std::size_t calls = 0;
std::size_t cut_every = 0;
std::size_t flag_at = 0;
bool count_call() {
  ++calls;
  if (calls == flag_at) II = 1;
  return cut_every == 0 || calls % cut_every != 0;
}
void count_calls(std::size_t every, std::size_t flag) {
  calls = 0;
  cut_every = every;
  flag_at = flag;
  echo_run_test.before_record = count_call;
}

// Records of every kind the fast paths take and some they do not, each
// input ending in its own way.
std::string many(const std::string& record, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += record;
  return s;
}

std::string mixed_records() {
  std::string s;
  const char* const numbers[] = {"0",          "7",           "-3",
                                 "+42",        "999",         "-1000",
                                 "12345",      "2147483647",  "-2147483648",
                                 "0000000001", "-0000000000", "65536"};
  const char* const gaps[] = {" ", "\n", "\t", "  ", "\r\n", " \v\f "};
  for (int k = 0; k < 150; ++k) {
    s += static_cast<char>('!' + k % 90);
    s += gaps[k % 6];
    s += numbers[k % 12];
    s += gaps[(k / 6) % 6];
    if (k % 37 == 0) s += std::string(40, ' ');  // past a vector's window
  }
  return s;
}

// The numbers whose text is not their digits, and the edges of the range,
// each where a window may hold it or cut it.
std::string edge_records() {
  std::string s;
  const char* const numbers[] = {
      "-0",         "+0",          "00",          "0",
      "-00",        "+7",          "0007",        "2147483646",
      "2147483647", "-2147483647", "-2147483648", "1999999999",
      "1000000000", "-1000000000", "2147483639",  "-2147483639"};
  const char* const gaps[] = {" ", "", "\t", "  \n ", "\r\n"};
  // None empty after a number: the next record's character may be a digit.
  const char* const ends[] = {" ", "\t", "  \n ", "\r\n"};
  for (int k = 0; k < 160; ++k) {
    s += static_cast<char>('!' + k % 90);
    s += gaps[k % 5];
    s += numbers[k % 16];
    s += ends[(k / 5) % 4];
    if (k % 23 == 0) {
      s += std::string(static_cast<std::size_t>(k % 17), ' ');  // moved on
    }
  }
  return s;
}

const std::vector<std::string>& inputs() {
  static const std::vector<std::string> all = {
      "",
      "   \n",
      many("a 1\n", 120),
      mixed_records(),
      mixed_records() + "b",                           // no number at the end
      mixed_records() + "q 5",                         // digits to the very end
      many("a 1\n", 60) + "x y\n" + many("b 2\n", 9),  // a malformed record
      many("c -77 ", 50) + "d 99999999999 e 1",        // out of range
      many("e 2147483647\n", 40) + "f -",
      many("g 1\n", 30) + std::string(300, ' ') + many("h 2\n", 30),
      // The last record taken by a run, then white space to the end: the
      // read that fails there leaves the record as the run left it.
      mixed_records() + "i 12" + std::string(20, ' '),
      // Lines of the longest text, which fill the output's room exactly.
      many("j -2147483648\n", 30) + many("k 2147483647 ", 30),
      edge_records(),
      // Just beyond the range, as text that differs from the limit last.
      edge_records() + "l 2147483648 m 1\n" + many("m 2\n", 20),
      edge_records() + "n -2147483649\n" + many("o 5\n", 20),
      many("p 2147483650\n", 3),
  };
  return all;
}

// How a row sets up the streams before the loop: the plain set-up takes
// runs, the others are for the operators alone.
struct setup {
  const char* name;
  std::function<void(std::istream&, std::ostream&)> apply;
};

std::ostringstream elsewhere;  // a tie that is not the loop's output

const std::vector<setup>& setups() {
  static const std::vector<setup> all = {
      {"plain", [](std::istream&, std::ostream&) {}},
      {"out hex", [](std::istream&, std::ostream& out) { out << std::hex; }},
      {"out showpos",
       [](std::istream&, std::ostream& out) { out << std::showpos; }},
      {"out unitbuf",
       [](std::istream&, std::ostream& out) { out << std::unitbuf; }},
      {"out tied",
       [](std::istream&, std::ostream& out) { out.tie(&elsewhere); }},
      {"out widening",
       [](std::istream&, std::ostream& out) { out.imbue(widening()); }},
      {"in hex", [](std::istream& in, std::ostream&) { in >> std::hex; }},
      {"in noskipws",
       [](std::istream& in, std::ostream&) { in >> std::noskipws; }},
      {"in tied", [](std::istream& in, std::ostream&) { in.tie(&elsewhere); }},
  };
  return all;
}

struct sizes {
  std::size_t chunk;     // the most bytes a read gives
  std::size_t in_size;   // the input buffer's
  std::size_t out_size;  // the output buffer's
};

std::string where(const std::string& input, const setup& s, const sizes& z) {
  return testing::PrintToString(input.substr(0, 40)) + ", " + s.name +
         ", chunk " + std::to_string(z.chunk) + ", in " +
         std::to_string(z.in_size) + ", out " + std::to_string(z.out_size);
}

// All that the loop leaves behind, as text to compare.
std::string echo_result(const std::string& input, const setup& s,
                        const sizes& z, echo_loop* loop = echo) {
  input_buffer buf(memory_source(input, z.chunk), nullptr, z.in_size);
  std::istream in(&buf);
  memory_sink sink;
  output_buffer ob(sink, z.out_size);
  std::ostream out(&ob);
  s.apply(in, out);
  cls ss(' ', 0);
  const outcome o = loop(in, buf, out, ss);
  std::ostringstream r;
  r << "why " << static_cast<int>(o.why) << " " << o.what << "\nin "
    << state(in) << " at " << buf.position() << " of "
    << (buf.end() - buf.next()) << "\nout " << state(out) << ", "
    << sink.text->size() << " written, room " << ob.room() << ", fill "
    << static_cast<int>(out.fill()) << "\nss " << text(ss) << "\n";
  out.flush();
  r << *sink.text;
  return r.str();
}

std::string record_by_record(const std::string& input, const setup& s,
                             const sizes& z) {
  const run_hooks hooks;
  echo_run_test.off = true;
  return echo_result(input, s, z, portable_kernels.echo);
}

const sizes all_sizes[] = {
    {1, 16, 64},      {3, 64, 15},      {7, 64, 16},        {4096, 4096, 14},
    {4096, 4096, 15}, {4096, 4096, 29}, {4096, 4096, 4096}, {16, 16, 1},
    {64, 4096, 100},  {2, 4096, 4096},  {4096, 48, 4096},   {4096, 4096, 44},
    {4096, 4096, 19}, {4096, 4096, 20}, {4096, 4096, 21},
};

// Reads cut runs at refills, and the output's room at a flush; the
// malformed records at the inputs' ends and in them end runs too. Each
// implementation of the loop takes its runs.
class EchoRunKernels : public Implementation<echo_loop> {};

TEST_P(EchoRunKernels, GivesWhatTheLoopGivesRecordByRecord) {
  warm_classic_cache();
  for (const setup& s : setups()) {
    for (const std::string& input : inputs()) {
      for (const sizes& z : all_sizes) {
        EXPECT_EQ(echo_result(input, s, z, GetParam().function),
                  record_by_record(input, s, z))
            << GetParam().name << ", " << where(input, s, z);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, EchoRunKernels,
                         every_implementation(&kernels::echo),
                         implementation_name());

// The loop on a stream that reads from another buffer than the one it is
// given: the operators read the stream's, so a run may not read the other.
TEST(EchoRun, TakesNoRunFromAnotherBuffer) {
  warm_classic_cache();
  const std::string input = many("a 1\n", 40);
  const auto echo_all = [&input](bool off) {
    const run_hooks hooks;
    echo_run_test.off = off;
    input_buffer buf{memory_source(input)};
    buf.sgetc();  // its bytes at hand
    input_buffer other(memory_source("z 9 y 8 x 7"));
    std::istream in(&other);
    memory_sink sink;
    std::string written;
    {
      output_buffer ob(sink);
      std::ostream out(&ob);
      cls ss(' ', 0);
      const outcome o = echo(in, buf, out, ss);
      written = std::to_string(static_cast<int>(o.why)) + " " +
                std::to_string(buf.position()) + " " +
                std::to_string(other.position()) + "\n";
    }
    return written + *sink.text;
  };
  EXPECT_EQ(echo_all(false), echo_all(true));
}

// Runs of every length, each cut by the hook and taken up again, by each
// implementation's hooked run.
TEST_P(EchoRunKernels, RunsCutAtEveryLengthGiveTheSame) {
  warm_classic_cache();
  for (std::size_t every = 1; every <= 7; ++every) {
    for (const std::string& input : inputs()) {
      for (const sizes& z : all_sizes) {
        const std::string expected = record_by_record(input, setups()[0], z);
        const run_hooks hooks;
        count_calls(every, 0);
        EXPECT_EQ(echo_result(input, setups()[0], z, GetParam().function),
                  expected)
            << where(input, setups()[0], z) << ", runs cut every " << every;
      }
    }
  }
}

// The runs are taken: the hook is called for the records of a plain set-up
// on large buffers, and never with runs off or with any other set-up.
TEST(EchoRun, IsReachedOnlyWhereTheFastPathsAre) {
  warm_classic_cache();
  const sizes large{4096, 4096, 4096};
  for (const setup& s : setups()) {
    for (bool off : {false, true}) {
      const run_hooks hooks;
      count_calls(0, 0);
      echo_run_test.off = off;
      echo_result(many("a 1\n", 100), s, large);
      if (std::string(s.name) == "plain" && !off) {
        // All but the last few, which lie too near the end of the bytes.
        EXPECT_GE(calls, 90u);
      } else {
        EXPECT_EQ(calls, 0u) << s.name << ", off " << off;
      }
    }
  }
}

// II set between two records of a run stops the loop there, before the
// next record is read: what was written and read stays as record by record
// it would, the fill fixed as the first record's insertion fixed it.
TEST(EchoRun, StopsAtTheRecordBeforeWhichTheFlagIsSet) {
  warm_classic_cache();
  std::string input;
  for (int k = 1; k <= 50; ++k) input += "r " + std::to_string(k) + "\n";
  for (std::size_t at : {1u, 2u, 3u, 17u, 50u}) {
    const run_hooks hooks;
    count_calls(0, at);
    input_buffer buf{memory_source(input)};
    buf.sgetc();  // its bytes at hand, so that a run takes the first record
    std::istream in(&buf);
    memory_sink sink;
    output_buffer ob(sink);
    std::ostream out(&ob);
    cls ss(' ', 0);
    const outcome o = echo(in, buf, out, ss);
    EXPECT_EQ(o.why, stop::flag);
    EXPECT_EQ(calls, at);
    std::string expected;
    std::int64_t position = 0;
    for (std::size_t k = 1; k < at; ++k) {
      expected += fields('r', static_cast<std::int32_t>(k)) + "\n";
      position += static_cast<std::int64_t>(3 + std::to_string(k).size());
    }
    // The last record read ends before its line end.
    EXPECT_EQ(buf.position(), position == 0 ? 0 : position - 1) << at;
    EXPECT_EQ(text(ss), at == 1
                            ? fields(' ', 0)
                            : fields('r', static_cast<std::int32_t>(at - 1)));
    EXPECT_TRUE(in.good());
    out.imbue(widening());
    EXPECT_EQ(out.fill(), at == 1 ? '_' : ' ') << at;
    out.flush();
    EXPECT_EQ(*sink.text, expected) << at;
  }
}

// The runs' scans with their line writers, each against the record scan a
// byte at a time and the record's text: the same end, and for a good
// record its line, with no store past the room it claims; for any other,
// q where it was.
using line_take = const char*(const char* p, const char* e, char*& q,
                              const char* limit);
struct run_lines {
  const char* name;
  unsigned needs;
  line_take* take;
  int room;
};
void PrintTo(const run_lines& l, std::ostream* out) { *out << l.name; }

const run_lines all_run_lines[] = {
#if RECECHO_X86_VECTORS
    {"ssse3", feature::with_ssse3, record_scan_x86::ssse3_lines::take,
     record_scan_x86::ssse3_lines::room},
#endif
    {"portable", 0, portable_lines::take, portable_lines::room},
};

class RunLines : public testing::TestWithParam<run_lines> {};

TEST_P(RunLines, WriteTheLineOfEveryGoodRecordWithinTheirRoom) {
  const run_lines& lines = GetParam();
  if (!runs_here(lines.needs)) {
    GTEST_SKIP() << "the processor lacks " << lines.name;
  }
  const char* const numbers[] = {"0",           "7",
                                 "-7",          "-0",
                                 "+0",          "+12",
                                 "00",          "-00",
                                 "0012",        "-0012",
                                 "12345",       "-123456789",
                                 "999999999",   "1000000000",
                                 "-1000000000", "1999999999",
                                 "2147483639",  "2147483646",
                                 "2147483647",  "2147483648",
                                 "2147483650",  "2147483657",
                                 "2147483747",  "2147493647",
                                 "2148000000",  "3000000000",
                                 "9999999999",  "-2147483647",
                                 "-2147483648", "-2147483649",
                                 "-2147483650", "-3000000000",
                                 "-9999999999", "12345678901",
                                 "-",           "+",
                                 "x",           "0000000000001"};
  const char* const tails[] = {"\n", " 9", "x", ""};
  const char sentinel = '#';
  int past_line_end = 0;  // lines whose store reached past their end
  for (const char* number : numbers) {
    for (const char* tail : tails) {
      for (int lead = 0; lead <= 20; ++lead) {
        for (const char* gap : {" ", "", "\t\n"}) {
          const std::string record =
              std::string(static_cast<std::size_t>(lead), ' ') + "q" + gap +
              number + tail;
          // The record alone, up to its end, then with a window's worth
          // of white space after it.
          for (const std::string& input :
               {record, record + std::string(40, ' ')}) {
            const char* const p = input.data();
            const char* const e = p + input.size();
            signed char c = 0;
            std::int32_t i = 0;
            const char* const expected_end = scan_record_bytewise(p, e, c, i);
            std::vector<char> out(static_cast<std::size_t>(lines.room) + 32,
                                  sentinel);
            char* q = out.data();
            const char* const end =
                lines.take(p, e, q, out.data() + lines.room);
            const std::string where = testing::PrintToString(input);
            ASSERT_EQ(end, expected_end) << lines.name << ", " << where;
            const std::size_t written =
                static_cast<std::size_t>(q - out.data());
            if (end == nullptr) {
              EXPECT_EQ(written, 0u) << where;
            } else {
              EXPECT_EQ(std::string(out.data(), written), fields(c, i) + "\n")
                  << lines.name << ", " << where;
              if (written < out.size() && out[written] != sentinel) {
                ++past_line_end;
              }
            }
            for (std::size_t k = static_cast<std::size_t>(lines.room);
                 k < out.size(); ++k) {
              ASSERT_EQ(out[k], sentinel)
                  << lines.name << ", " << where << ", byte " << k;
            }
          }
        }
      }
    }
  }
  // The vector writer's store of the digits is reached, wider than the
  // line; the portable writer stores exactly the line.
  if (std::string(lines.name) == "portable") {
    EXPECT_EQ(past_line_end, 0);
  } else {
    EXPECT_GT(past_line_end, 1000);
  }
}

std::string run_lines_name(const testing::TestParamInfo<run_lines>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(All, RunLines, testing::ValuesIn(all_run_lines),
                         run_lines_name);

}  // namespace
