/*
 * Asks the tables of implementations which entry they would choose for a stated set of processor
 * features, and checks its name. The vector cases are built only where the x86 vector code is;
 * elsewhere the portable code must win whatever the features. The last test ties this to the
 * running processor, comparing the choice in use with what its own features pick.
 */
#include "processor.h"

#include <gtest/gtest.h>

#include <string>

#include "echo.h"
#include "line_count.h"
#include "record_scan.h"
#include "space_search.h"
#include "text_mode.h"

namespace {

// Each table's choice for stated features: a feature test swapped or left
// out of a table picks another implementation for some processor, which
// this machine alone would never show.
template <class Function>
std::string picks(const implementation_table<Function>& table, unsigned have) {
  return choose(table, have).name;
}

#if RECECHO_X86_VECTORS
constexpr unsigned none = 0;
constexpr unsigned sse2 = feature::sse2;
// The with_ values hold a feature together with those it builds on; feature::ssse3 and
// feature::avx2 by themselves do not, and the tests below use both kinds.
constexpr unsigned ssse3 = feature::with_ssse3;
constexpr unsigned avx2 = feature::with_avx2;
// AVX2 without the BMI sets its code is built with.
constexpr unsigned avx2_alone = feature::with_ssse3 | feature::avx2;

TEST(Choose, TheRecordScanByFeatures) {
  EXPECT_EQ(picks(record_scans, none), "portable");
  EXPECT_EQ(picks(record_scans, sse2), "sse2");
  EXPECT_EQ(picks(record_scans, ssse3), "ssse3");
  // Features beyond what the best entry asks for do no harm: ssse3 is still picked.
  EXPECT_EQ(picks(record_scans, avx2), "ssse3");
  EXPECT_EQ(picks(record_scans, feature::ssse3), "portable");  // no SSE2
}

TEST(Choose, TheEchoLoopByFeatures) {
  EXPECT_EQ(picks(echo_loops, none), "portable");
  EXPECT_EQ(picks(echo_loops, sse2), "portable");
  EXPECT_EQ(picks(echo_loops, ssse3), "ssse3");
  EXPECT_EQ(picks(echo_loops, avx2), "ssse3");
}

TEST(Choose, TheWhiteSpaceSearchesByFeatures) {
  for (const auto* table : {&white_space_skips, &last_graph_searches}) {
    EXPECT_EQ(picks(*table, none), "portable");
    EXPECT_EQ(picks(*table, sse2), "sse2");
    EXPECT_EQ(picks(*table, ssse3), "ssse3");
    EXPECT_EQ(picks(*table, avx2_alone), "ssse3");
    EXPECT_EQ(picks(*table, avx2), "avx2");
    // The bare AVX2 bit meets no vector entry's whole need, not even that of sse2.
    EXPECT_EQ(picks(*table, feature::avx2), "portable");
  }
}

TEST(Choose, TheLineSearchesByFeatures) {
  EXPECT_EQ(picks(line_counts, none), "portable");
  EXPECT_EQ(picks(line_counts, sse2), "sse2");
  // SSSE3 gains nothing over SSE2 here: the next choice below avx2 is sse2.
  EXPECT_EQ(picks(line_counts, ssse3), "sse2");
  EXPECT_EQ(picks(line_counts, avx2_alone), "sse2");
  EXPECT_EQ(picks(line_counts, avx2), "avx2");
  EXPECT_EQ(picks(last_line_end_searches, none), "portable");
  EXPECT_EQ(picks(last_line_end_searches, sse2), "sse2");
  EXPECT_EQ(picks(last_line_end_searches, avx2_alone), "sse2");
  EXPECT_EQ(picks(last_line_end_searches, avx2), "avx2");
}
TEST(Choose, TheTextModeStepsByFeatures) {
  EXPECT_EQ(picks(special_searches, none), "portable");
  EXPECT_EQ(picks(special_searches, sse2), "sse2");
  EXPECT_EQ(picks(run_moves, none), "portable");
  EXPECT_EQ(picks(run_moves, avx2), "sse2");
  EXPECT_EQ(picks(line_copies, none), "portable");
  EXPECT_EQ(picks(line_copies, ssse3), "sse2");
}
#else
TEST(Choose, OnlyThePortableCode) {
  // All bits are set, and still there is no vector entry to pick.
  EXPECT_EQ(picks(record_scans, ~0u), "portable");
  EXPECT_EQ(picks(echo_loops, ~0u), "portable");
}
#endif

// What a run here picks is what this processor's features pick.
TEST(Choose, ThisProcessor) {
  // The names are compared as text, since picks returns a string of its own, which lives until the
  // comparison is done.
  EXPECT_STREQ(chosen<echo_loops>::get().name,
               picks(echo_loops, processor_features()).c_str());
  EXPECT_TRUE(runs_here(chosen<record_scans>::get()));
}

}  // namespace
