#include "crlf_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "implementations.h"

namespace {

// What the C runtime's text mode reads of raw bytes.
std::string text_of(const std::string& raw) {
  std::string t = raw.substr(0, raw.find('\x1a'));
  std::string out;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == '\r' && k + 1 < t.size() && t[k + 1] == '\n') continue;
    out += t[k];
  }
  return out;
}

// Raw bytes handed out in the pieces given, then the end (or an error).
struct pieces {
  explicit pieces(std::string r, std::vector<std::size_t> s = {}, int e = 0)
      : raw(std::move(r)), sizes(std::move(s)), error(e) {}

  std::string raw;
  std::vector<std::size_t> sizes;  // of the reads; the rest in one
  int error;                       // at the end instead of 0, when not 0
  bool once = false;  // the error given once, then the end for good
  std::size_t at = 0;
  std::size_t reads = 0;
  std::size_t after_end = 0;  // reads asked for once the end was given

  io_result operator()(char* p, std::size_t n) {
    const std::size_t k = reads < sizes.size() ? sizes[reads] : raw.size();
    ++reads;
    const std::size_t take = std::min({k, n, raw.size() - at});
    if (take == 0) {
      if (at == raw.size() && reads > 1 + sizes.size()) ++after_end;
      if (at < raw.size()) return {0, 0};  // a piece of 0: an early end
      if (error == 0) return {0, 0};
      const io_result failed{-1, error};
      if (once) error = 0;
      return failed;
    }
    raw.copy(p, take, at);
    at += take;
    return {static_cast<std::ptrdiff_t>(take), 0};
  }
};

// Everything a reader gives, read n bytes at a time, up to its end.
std::string read_all(text_reader& r, std::size_t n, io_result* last = nullptr) {
  std::string out;
  std::vector<char> buf(n);
  for (int guard = 0; guard < 10000; ++guard) {
    const io_result got = r.read(buf.data(), n);
    if (got.count <= 0) {
      if (last != nullptr) *last = got;
      return out;
    }
    EXPECT_LE(static_cast<std::size_t>(got.count), n);
    out.append(buf.data(), static_cast<std::size_t>(got.count));
  }
  ADD_FAILURE() << "no end";
  return out;
}

const char* const line_ends[] = {
    "a 1\r\nb 2\r\n",
    "\r\n\r\n\r\n",
    "a\r1\rb\r\r\n2",
    "\r\r\r\n\n\r",
    "x\r\r\n-5\r\n\r",
    "\r",
    "\r\n",
    "\r\r",
    "a 1\r\n\x1a b 2",
    "\r\x1a\n",
    "\x1a\r\n",
    "1\r\n2\x1a",
    "q 9\r",
    "\n\r\n\r\x1a",
    "",
    "\x1a",
};

TEST(TextReader, EverySplitOfTheReadsGivesTheRuntimesText) {
  // Each input cut into three reads at every pair of places, read by
  // buffers from the smallest up: CR LF, lone CR and CR CR LF before, at
  // and after every boundary, and Ctrl-Z at and around them.
  for (const std::string raw : line_ends) {
    for (std::size_t i = 0; i <= raw.size(); ++i) {
      for (std::size_t j = i; j <= raw.size(); ++j) {
        for (const std::size_t n : {2u, 3u, 5u, 64u}) {
          // A read of 0 bytes would be an end: the cuts give none.
          std::vector<std::size_t> sizes;
          if (i > 0) sizes.push_back(i);
          if (j > i) sizes.push_back(j - i);
          pieces src(raw, sizes);
          text_reader r(std::ref(src));
          EXPECT_EQ(read_all(r, n), text_of(raw))
              << testing::PrintToString(raw) << " cut at " << i << ", " << j
              << ", read by " << n;
        }
      }
    }
  }
}

// Long random text, rich in CR and LF, for the ways that take sixteen
// bytes a step as well as the bytes left after them.
std::string random_text(unsigned seed, std::size_t size, bool ctrl_z) {
  std::mt19937 rnd(seed);
  const std::string alphabet = ctrl_z ? "ab 1\r\n\r\n\x1a" : "ab 1\r\n\r\n";
  std::string t;
  for (std::size_t k = 0; k < size; ++k) {
    const auto c = alphabet[rnd() % alphabet.size()];
    // A Ctrl-Z far in, and only one in a thousand times.
    if (c == '\x1a' && (k < size / 2 || rnd() % 1000 != 0)) continue;
    t += c;
  }
  return t;
}

TEST(TextReader, LongTextInReadsOfEverySize) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string raw = random_text(seed, 5000, seed % 2 == 0);
    std::mt19937 rnd(seed);
    std::vector<std::size_t> sizes;
    sizes.reserve(200);
    for (int k = 0; k < 200; ++k) sizes.push_back(1 + rnd() % 70);
    pieces src(raw, sizes);
    text_reader r(std::ref(src));
    EXPECT_EQ(read_all(r, 2 + seed * 7), text_of(raw)) << "seed " << seed;
  }
}

TEST(TextReader, ACtrlZEndsTheInputForGood) {
  pieces src(
      "a 1\n\x1a"
      "b 2\n");
  text_reader r(std::ref(src));
  EXPECT_EQ(read_all(r, 64), "a 1\n");
  char b[4];
  EXPECT_EQ(r.read(b, sizeof b).count, 0);
  EXPECT_EQ(src.reads, 1U);  // nothing more asked of the system
}

TEST(TextReader, AReadOfALoneCrIsNoEnd) {
  // The CR's read gives no text yet; the reader reads on.
  pieces src("\r\nb\r", {1, 1, 1});
  text_reader r(std::ref(src));
  char b[8];
  const io_result first = r.read(b, sizeof b);
  ASSERT_EQ(first.count, 1);
  EXPECT_EQ(b[0], '\n');
  EXPECT_EQ(read_all(r, sizeof b), "b\r");  // a CR at the very end stays
}

TEST(TextReader, AFailureBehindAHeldCrComesAfterIt) {
  pieces src("a\r", {}, 6);
  text_reader r(std::ref(src));
  io_result last{};
  EXPECT_EQ(read_all(r, 16, &last), "a\r");
  EXPECT_EQ(last.count, -1);
  EXPECT_EQ(last.error, 6);
}

TEST(TextReader, AFailureOnceThenTheEndIsSaidAtEverySplit) {
  // A system that fails once and then reports the end: a failure the
  // reader held back and then forgot reads as a clean end, which a
  // failure repeated on the next read would hide.
  for (const std::string raw : line_ends) {
    const bool ctrl_z = raw.find('\x1a') != std::string::npos;
    for (std::size_t i = 0; i <= raw.size(); ++i) {
      for (const std::size_t n : {2u, 3u, 64u}) {
        std::vector<std::size_t> sizes;
        if (i > 0) sizes.push_back(i);
        pieces src(raw, sizes, 9);
        src.once = true;
        text_reader r(std::ref(src));
        io_result last{};
        const std::string got = read_all(r, n, &last);
        const std::string where = testing::PrintToString(raw) + " cut at " +
                                  std::to_string(i) + ", read by " +
                                  std::to_string(n);
        EXPECT_EQ(got, text_of(raw)) << where;
        // A Ctrl-Z ends the input before the system is asked again.
        EXPECT_EQ(last.count, ctrl_z ? 0 : -1) << where;
        EXPECT_EQ(last.error, ctrl_z ? 0 : 9) << where;
      }
    }
  }
}

TEST(TextReader, AFailureIsPassedOn) {
  pieces src("", {}, 5);
  text_reader r(std::ref(src));
  char b[4];
  const io_result got = r.read(b, sizeof b);
  EXPECT_EQ(got.count, -1);
  EXPECT_EQ(got.error, 5);
}

// Takes at most take bytes a write (all when 0), or fails once full.
struct sink {
  explicit sink(std::size_t t = 0, std::size_t f = static_cast<std::size_t>(-1))
      : take(t), full(f) {}

  std::size_t take;
  std::size_t full;
  std::string out;
  std::vector<std::size_t> writes;

  io_result operator()(const char* p, std::size_t n) {
    writes.push_back(n);
    std::size_t k = take == 0 ? n : std::min(n, take);
    k = std::min(k, full - out.size());
    if (k == 0) return {0, 0};
    out.append(p, k);
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

std::string crlf(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Writes s through w as an output buffer drains: on until all is taken.
bool write_all(text_writer& w, const std::string& s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const io_result r = w.write(s.data() + at, s.size() - at);
    if (r.count <= 0) return false;
    at += static_cast<std::size_t>(r.count);
  }
  return true;
}

TEST(TextWriter, EachLfGoesOutAsCrLfWhateverTheSystemTakes) {
  // Writes the system takes in part, cutting between the CR and the LF.
  const std::string text = "abc\na  10   0\n\n\nb  5\r\n\n x";
  for (std::size_t take = 1; take <= 9; ++take) {
    sink s(take);
    text_writer w(std::ref(s), 4);
    ASSERT_TRUE(write_all(w, text));
    EXPECT_EQ(s.out, crlf(text)) << "taking " << take;
  }
}

// Takes the k-th write (from 0) in part, its first cut bytes, and every
// other write whole.
struct one_cut {
  one_cut(std::size_t k_, std::size_t cut_) : k(k_), cut(cut_) {}

  std::size_t k;
  std::size_t cut;
  std::size_t writes = 0;
  std::string out;

  io_result operator()(const char* p, std::size_t n) {
    const std::size_t take = writes++ == k ? std::min(cut, n) : n;
    out.append(p, take);
    return {static_cast<std::ptrdiff_t>(take), 0};
  }
};

TEST(TextWriter, OneWriteCutAnywhereThenWholeWrites) {
  // Cut between a CR and its LF, then whole writes: blocks that start
  // with an LF must still have its CR, whichever write came before.
  for (const std::string text :
       {"a\nb\n\nc", "\n\n\n\n\n", "ab\n\ncd\n\n\nx\n", "\nq\n\n"}) {
    for (const std::size_t block : {1u, 2u, 3u, 4u, 64u}) {
      for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t cut = 1; cut < 2 * block; ++cut) {
          one_cut s(k, cut);
          text_writer w(std::ref(s), block);
          ASSERT_TRUE(write_all(w, text));
          EXPECT_EQ(s.out, crlf(text))
              << testing::PrintToString(text) << " in blocks of " << block
              << ", write " << k << " cut after " << cut;
        }
      }
    }
  }
}

TEST(TextWriter, LongTextWhateverTheSystemTakes) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string text = random_text(seed, 5000, false);
    sink s(seed % 3 == 0 ? 0 : 1 + seed * 11);
    text_writer w(std::ref(s), 64 + seed);
    ASSERT_TRUE(write_all(w, text));
    EXPECT_EQ(s.out, crlf(text)) << "seed " << seed;
  }
}

TEST(TextWriter, ABlockGoesOutInOneWrite) {
  const std::string block = std::string(100, 'x') + std::string(100, '\n');
  sink s;
  text_writer w(std::ref(s), block.size());
  const io_result r = w.write(block.data(), block.size());
  EXPECT_EQ(r.count, static_cast<std::ptrdiff_t>(block.size()));
  EXPECT_EQ(s.writes, std::vector<std::size_t>{300});
  EXPECT_EQ(s.out, crlf(block));
}

TEST(TextWriter, ACrAloneGoingOutIsNoFailure) {
  // The system takes the CR of the first LF and then the rest: the LF is
  // not counted until its own byte has gone.
  sink s(1);
  text_writer w(std::ref(s), 8);
  const io_result r = w.write("\n", 1);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(s.out, "\r\n");
}

TEST(TextWriter, AFullDiskStopsIt) {
  sink s(0, 5);
  text_writer w(std::ref(s), 64);
  EXPECT_FALSE(write_all(w, "ab\nc\nd\n"));
  EXPECT_EQ(s.out, "ab\r\nc");
}

// Each implementation of the translation's steps against the portable one,
// on bytes where CR, LF and Ctrl-Z fall at every place of a vector step,
// the text starting at every alignment.
std::string steps_text() {
  std::string t;
  std::mt19937 random(7);
  for (int k = 0; k < 600; ++k) {
    const auto r = static_cast<unsigned>(random() % 24);
    t += r == 0   ? '\r'
         : r == 1 ? '\n'
         : r == 2 ? '\x1a'
                  : static_cast<char>('a' + r);
  }
  return t;
}

class CrOrCtrlZSearch : public Implementation<cr_or_ctrl_z_search> {};
class PlainMove : public Implementation<plain_move> {};
class LineCopy : public Implementation<line_copy> {};

TEST_P(CrOrCtrlZSearch, FindsTheFirstCrOrCtrlZ) {
  std::string t = steps_text();
  for (std::size_t from = 0; from < 40; ++from) {
    for (std::size_t to = from; to <= t.size(); to += 1 + to / 50) {
      char* const p = t.data() + from;
      const char* const e = t.data() + to;
      ASSERT_EQ(GetParam().function(p, e),
                portable_kernels.find_cr_or_ctrl_z(p, e))
          << from << " " << to;
    }
  }
}

// The bytes between where the moved run ends and where the input goes on
// are free, and may be written over.
TEST_P(PlainMove, MovesThePlainBytesDown) {
  const std::string text = steps_text();
  for (std::size_t gap = 0; gap < 40; ++gap) {
    for (std::size_t from = 0; from < 40; ++from) {
      const auto move_with = [&](plain_move* f) {
        std::string t = text;
        char* const q = t.data() + from;
        const moved_text r = f(q + gap, q, t.data() + t.size());
        const auto moved = static_cast<std::size_t>(r.q - t.data());
        const auto left = static_cast<std::size_t>(r.s - t.data());
        return t.substr(0, moved) + "|" + t.substr(left) + "|" +
               std::to_string(left);
      };
      ASSERT_EQ(move_with(GetParam().function),
                move_with(portable_kernels.move_plain))
          << gap << " " << from;
    }
  }
}

TEST_P(LineCopy, WritesEachLfAsCrLf) {
  const std::string text = steps_text();
  for (std::size_t from = 0; from < 40; ++from) {
    for (std::size_t to = from; to <= text.size(); to += 1 + to / 50) {
      std::string a(2 * text.size(), '.'), b = a;
      const auto copy = [&](std::string& out, line_copy* f) {
        const text_copy r = f(text.data() + from, text.data() + to, out.data());
        return std::make_pair(r.s - text.data(), r.q - out.data());
      };
      ASSERT_EQ(copy(a, GetParam().function),
                copy(b, portable_kernels.copy_lines))
          << from << " " << to;
      ASSERT_EQ(a, b) << from << " " << to;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, CrOrCtrlZSearch,
                         every_implementation(&kernels::find_cr_or_ctrl_z),
                         implementation_name());
INSTANTIATE_TEST_SUITE_P(All, PlainMove,
                         every_implementation(&kernels::move_plain),
                         implementation_name());
INSTANTIATE_TEST_SUITE_P(All, LineCopy,
                         every_implementation(&kernels::copy_lines),
                         implementation_name());

}  // namespace
