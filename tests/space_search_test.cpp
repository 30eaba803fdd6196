/*
 * Checks two byte-scanning kernels, one finding the first byte that is not white space and one the
 * last, against plain loops built on isspace. Each test body takes the function under test from
 * GetParam(), so the suites at the end run it once for each implementation they are given. The
 * expected pointer is worked out afresh for each range, so the tests share no state.
 */
#include "space_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

#include "implementations.h"

namespace {

// The cast matters: isspace is undefined for negative values other than EOF, which bytes from 0x80
// up become where char is signed.
bool space(char b) { return std::isspace(static_cast<unsigned char>(b)) != 0; }

class WhiteSpaceSkip : public Implementation<graph_search> {};
class LastGraph : public Implementation<graph_search> {};

// Every length and alignment, with bytes next to white space in value in
// every place.
TEST_P(WhiteSpaceSkip, StopsAtTheFirstGraph) {
  std::string text(200, ' ');
  // Neighbours of the white space ranges 0x09 to 0x0d and 0x20, and 0x09 and 0x20 with the top bit
  // set.
  const char near[] = {'\x08', '\x0e', '\x1f', '!', '\x89', '\xa0', 'a'};
  for (std::size_t k = 0; k < text.size(); k += 7) {
    // As 7 leaves 1 modulo 6, successive places take the six characters in turn: 0 a tab, 7 a
    // newline, 14 a vertical tab.
    text[k] = "\t\n\v\f\r "[k % 6];
  }
  for (std::size_t stop = 0; stop < 60; ++stop) {
    std::string t = text;
    t[100 + stop] = near[stop % sizeof near];
    for (std::size_t from = 0; from < 20; ++from) {
      // Starts with an empty range; the step is 1 below 30, then 2, then 3 from 60, which keeps
      // long ranges affordable.
      for (std::size_t to = from; to <= t.size(); to += 1 + to / 30) {
        const char* p = t.data() + from;
        const char* e = t.data() + to;
        const char* want = p;
        while (want != e && space(*want)) ++want;
        ASSERT_EQ(GetParam().function(p, e), want) << stop << " " << to;
      }
    }
  }
}

TEST_P(LastGraph, FindsTheLastGraph) {
  std::string text(200, ' ');
  const char near[] = {'\x08', '\x0e', '\x1f', '!', '\x89', '\xa0', 'a'};
  for (std::size_t k = 0; k < text.size(); k += 7) {
    text[k] = "\t\n\v\f\r "[k % 6];
  }
  for (std::size_t stop = 0; stop < 70; ++stop) {
    std::string t = text;
    if (stop < 60) t[100 - stop] = near[stop % sizeof near];  // else none
    for (std::size_t from = 0; from < 20; ++from) {
      for (std::size_t to = from; to <= t.size(); to += 1 + to / 30) {
        const char* p = t.data() + from;
        const char* want = t.data() + to;
        while (want != p && space(want[-1])) --want;
        // Reaching p means no graph was found, as in an empty range; otherwise want is one past
        // it.
        want = want == p ? nullptr : want - 1;
        const char* e = t.data() + to;
        ASSERT_EQ(GetParam().function(p, e), want) << stop << " " << to;
      }
    }
  }
}

// Every byte value, alone in a run of white space at every place of a
// vector step, is a graph or not as the classic locale says.
std::string every_byte_in_white_space(unsigned b, std::size_t at) {
  std::string t(160, ' ');
  for (std::size_t k = 0; k < t.size(); k += 5) t[k] = "\t\n\v\f\r"[k % 5];
  t[at] = static_cast<char>(b);
  return t;
}

TEST_P(WhiteSpaceSkip, EveryByteValue) {
  for (unsigned b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at < 80; ++at) {
      const std::string t = every_byte_in_white_space(b, at);
      const char* const p = t.data();
      const char* const e = p + t.size();
      const char* const want = space(static_cast<char>(b)) ? e : p + at;
      ASSERT_EQ(GetParam().function(p, e), want) << b << " at " << at;
    }
  }
}

TEST_P(LastGraph, EveryByteValue) {
  for (unsigned b = 0; b < 256; ++b) {
    // The last 80 places, since this search is expected to give the graph nearest the end.
    for (std::size_t at = 80; at < 160; ++at) {
      const std::string t = every_byte_in_white_space(b, at);
      const char* const p = t.data();
      const char* const want = space(static_cast<char>(b)) ? nullptr : p + at;
      ASSERT_EQ(GetParam().function(p, p + t.size()), want)
          << b << " at " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, WhiteSpaceSkip,
                         every_implementation(&kernels::skip_white_space),
                         implementation_name());
INSTANTIATE_TEST_SUITE_P(All, LastGraph,
                         every_implementation(&kernels::last_graph),
                         implementation_name());

}  // namespace
