#include "processor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#if RECECHO_X86_VECTORS
#include <cpuid.h>
#endif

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
constexpr unsigned ssse3 = feature::with_ssse3;
constexpr unsigned avx2 = feature::with_avx2;
// AVX2 without the BMI sets its code is built with.
constexpr unsigned avx2_alone = feature::with_ssse3 | feature::avx2;

TEST(Choose, TheRecordScanByFeatures) {
  EXPECT_EQ(picks(record_scans, none), "portable");
  EXPECT_EQ(picks(record_scans, sse2), "sse2");
  EXPECT_EQ(picks(record_scans, ssse3), "ssse3");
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
    EXPECT_EQ(picks(*table, feature::avx2), "portable");
  }
}

TEST(Choose, TheLineSearchesByFeatures) {
  EXPECT_EQ(picks(line_counts, none), "portable");
  EXPECT_EQ(picks(line_counts, sse2), "sse2");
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

// Every table at every level of the instruction sets a processor may
// have: an entry that asks more than its code uses, or less, picks another
// implementation at some level.
const unsigned levels[] = {
    none,
    sse2,
    ssse3,
    avx2_alone,
    avx2_alone | feature::bmi1,  // BMI2 missing
    avx2,
};

template <class Function>
std::vector<std::string> picks_at_every_level(
    const implementation_table<Function>& table) {
  std::vector<std::string> names;
  for (const unsigned have : levels) names.push_back(picks(table, have));
  return names;
}

TEST(Choose, EveryTableAtEveryLevel) {
  using names = std::vector<std::string>;
  const names vector_steps = {"portable", "sse2",  "ssse3",
                              "ssse3",    "ssse3", "avx2"};
  const names line_steps = {"portable", "sse2", "sse2", "sse2", "sse2", "avx2"};
  const names text_steps = {"portable", "sse2", "sse2", "sse2", "sse2", "sse2"};
  const std::pair<const char*, std::pair<names, names>> rows[] = {
      {"record_scans",
       {picks_at_every_level(record_scans),
        {"portable", "sse2", "ssse3", "ssse3", "ssse3", "ssse3"}}},
      {"echo_loops",
       {picks_at_every_level(echo_loops),
        {"portable", "portable", "ssse3", "ssse3", "ssse3", "ssse3"}}},
      {"white_space_skips",
       {picks_at_every_level(white_space_skips), vector_steps}},
      {"last_graph_searches",
       {picks_at_every_level(last_graph_searches), vector_steps}},
      {"line_counts", {picks_at_every_level(line_counts), line_steps}},
      {"last_line_end_searches",
       {picks_at_every_level(last_line_end_searches), line_steps}},
      {"special_searches",
       {picks_at_every_level(special_searches), text_steps}},
      {"run_moves", {picks_at_every_level(run_moves), text_steps}},
      {"line_copies", {picks_at_every_level(line_copies), text_steps}},
  };
  for (const auto& [table, got_wanted] : rows) {
    EXPECT_EQ(got_wanted.first, got_wanted.second)
        << table << ", at: none, SSE2, SSSE3, AVX2 alone, AVX2 and BMI1, "
        << "AVX2 and both BMI sets";
  }
}
#else
TEST(Choose, OnlyThePortableCode) {
  EXPECT_EQ(picks(record_scans, ~0u), "portable");
  EXPECT_EQ(picks(echo_loops, ~0u), "portable");
}
#endif

#if RECECHO_X86_VECTORS
// The features as the processor itself says, asked here apart from
// processor_features(): one feature asked by another's bit (SSSE3 as SSE3,
// BMI1 as BMI2) shows on a processor that has the one and not the other,
// which the suite's runs under qemu's models give (tests/CMakeLists.txt).
struct cpuid_bits {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

cpuid_bits cpuid(unsigned leaf) {
  cpuid_bits r;
  if (__get_cpuid_count(leaf, 0, &r.eax, &r.ebx, &r.ecx, &r.edx) == 0) {
    return {};  // a leaf past the processor's last
  }
  return r;
}

bool bit(unsigned word, int k) { return ((word >> k) & 1u) != 0; }

// The vector registers whose state the system saves on a switch (XCR0):
// bit 1 the XMM registers, bit 2 the upper halves of the YMM ones.
unsigned saved_state() {
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

unsigned features_from_cpuid() {
  const cpuid_bits one = cpuid(1);
  const cpuid_bits seven = cpuid(7);
  unsigned f = 0;
  if (bit(one.edx, 26)) f |= feature::sse2;
  if (bit(one.ecx, 9)) f |= feature::ssse3;  // bit 0 is SSE3
  // AVX2 needs the system to save the YMM registers: OSXSAVE says XGETBV
  // may be asked.
  const bool ymm_saved = bit(one.ecx, 27) && (saved_state() & 6u) == 6u;
  if (ymm_saved && bit(seven.ebx, 5)) f |= feature::avx2;
  if (bit(seven.ebx, 3)) f |= feature::bmi1;
  if (bit(seven.ebx, 8)) f |= feature::bmi2;
  return f;
}

TEST(ProcessorFeatures, AsTheProcessorSays) {
  const unsigned said = features_from_cpuid();
  const unsigned have = processor_features();
  const std::pair<const char*, unsigned> bits[] = {{"sse2", feature::sse2},
                                                   {"ssse3", feature::ssse3},
                                                   {"avx2", feature::avx2},
                                                   {"bmi1", feature::bmi1},
                                                   {"bmi2", feature::bmi2}};
  for (const auto& [name, b] : bits) {
    EXPECT_EQ((have & b) != 0, (said & b) != 0) << name;
  }
  EXPECT_EQ(have, said);  // and no bit besides
}
#endif

// What a run here picks is what this processor's features pick.
TEST(Choose, ThisProcessor) {
  EXPECT_STREQ(chosen<echo_loops>::get().name,
               picks(echo_loops, processor_features()).c_str());
  EXPECT_TRUE(runs_here(chosen<record_scans>::get()));
}

}  // namespace
