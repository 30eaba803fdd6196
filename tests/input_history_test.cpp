#include "input_history.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <istream>
#include <random>
#include <string>
#include <vector>

#include "input_buffer.h"
#include "test_support.h"

namespace {

bool space(char b) { return std::isspace(static_cast<unsigned char>(b)) != 0; }

// What the history says of each byte, worked out from the whole text.
struct model {
  std::string text;

  std::int64_t line(std::size_t at) const {
    std::int64_t n = 1;
    for (std::size_t k = 0; k < at; ++k) n += text[k] == '\n';
    return n;
  }
  std::int64_t column(std::size_t at) const {
    std::size_t start = at;
    while (start != 0 && text[start - 1] != '\n') --start;
    return static_cast<std::int64_t>(at - start + 1);
  }
  std::int64_t graph_after(std::size_t at) const {
    while (at < text.size() && space(text[at])) ++at;
    return at < text.size() ? static_cast<std::int64_t>(at) : -1;
  }
  std::int64_t last_graph(std::size_t end) const {
    while (end != 0 && space(text[end - 1])) --end;
    return static_cast<std::int64_t>(end) - 1;
  }
};

// Every byte's line, column and the byte before it, the last graph, and
// the two graphs after a mark, read a byte at a time through the program's
// own buffer at every refill size: held against the text itself. The text
// has runs of white space much longer than the buffer, with and without
// line ends, so that a graph or a line start lies refills back.
TEST(InputHistory, KnowsEveryByteAsTheTextSaysAtEveryRefillSize) {
  std::mt19937 rng(7);
  std::string text;
  for (int k = 0; k < 60; ++k) {
    switch (rng() % 6) {
      case 0:
        text += std::string(rng() % 90, ' ');
        break;
      case 1:
        text += std::string(rng() % 40, '\n');
        break;
      case 2:
        text += "\t\r\v\f"[rng() % 4];
        break;
      default:
        text += static_cast<char>('a' + rng() % 26);
    }
  }
  const model m{text};
  for (std::size_t size = 1; size <= 40; size += 1 + size / 8) {
    for (std::size_t chunk = 1; chunk <= size + 2; chunk += 1 + chunk / 4) {
      input_buffer b(memory_source(text, chunk), nullptr, size);
      input_history& h = b.history();
      std::size_t marked = 0;
      b.mark();
      for (std::size_t at = 0; at < text.size(); ++at) {
        ASSERT_EQ(b.sgetc(), static_cast<unsigned char>(text[at]));
        const char* p = b.next();
        ASSERT_EQ(h.offset(p), static_cast<std::int64_t>(at));
        ASSERT_EQ(h.line(p), m.line(at)) << size << " " << chunk << " " << at;
        ASSERT_EQ(h.column(p), m.column(at))
            << size << " " << chunk << " " << at;
        ASSERT_EQ(h.before(p),
                  at == 0 ? -1 : static_cast<unsigned char>(text[at - 1]));
        const auto read = static_cast<std::size_t>(h.offset(b.end()));
        ASSERT_EQ(h.last_graph().at, m.last_graph(read));
        if (at % 11 == 0) {
          // The graphs since the last mark, as far as they have been read.
          const std::int64_t first = m.graph_after(marked);
          const auto seen = [&](std::int64_t k) {
            return k < static_cast<std::int64_t>(read) ? k : -1;
          };
          ASSERT_EQ(h.first_since_mark().at, seen(first)) << size << " " << at;
          if (seen(first) >= 0) {
            const std::int64_t second =
                m.graph_after(static_cast<std::size_t>(first) + 1);
            ASSERT_EQ(h.second_since_mark().at, seen(second));
          }
          b.mark();
          marked = at;
        }
        b.sbumpc();
      }
      ASSERT_EQ(b.sgetc(), std::char_traits<char>::eof());
      const auto last = h.last_graph();
      const auto want = static_cast<std::size_t>(m.last_graph(text.size()));
      ASSERT_EQ(last.at, static_cast<std::int64_t>(want));
      ASSERT_EQ(last.line, m.line(want));
      ASSERT_EQ(last.column, m.column(want));
    }
  }
}

// Before any mark there is nothing since one, as after a mark at the end.
TEST(InputHistory, NoMarkNoBytesSinceIt) {
  input_buffer b(memory_source("x 1"), nullptr, 8);
  EXPECT_EQ(b.sgetc(), 'x');
  EXPECT_EQ(b.history().first_since_mark().at, -1);
  EXPECT_EQ(b.history().second_since_mark().at, -1);
}

// A graph's column when its line started many refills back, with no line
// end since; and one read back after refills of white space alone.
TEST(InputHistory, ColumnsAndGraphsRefillsBack) {
  const std::string text = "a\n" + std::string(5000, ' ') + "x" +
                           std::string(3000, ' ') + std::string(3000, '\t');
  input_buffer b(memory_source(text), nullptr, 64);
  std::istream in(&b);
  in.ignore(5002);
  EXPECT_EQ(b.history().column(b.next()), 5001);
  in.ignore(1 << 20);
  const auto last = b.history().last_graph();
  EXPECT_EQ(last.at, 5002);
  EXPECT_EQ(last.value, 'x');
  EXPECT_EQ(last.line, 2);
  EXPECT_EQ(last.column, 5001);
}

}  // namespace
