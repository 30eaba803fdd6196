#include "processor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#if RECECHO_X86_VECTORS
#include <cpuid.h>
#endif

#include "implementations.h"
#include "kernels.h"

namespace {

// Each routine's choice for stated features: a feature test swapped or
// left out of a set picks another implementation for some processor,
// which this machine alone would never show.

#if RECECHO_X86_VECTORS
constexpr unsigned none = 0;
constexpr unsigned sse2 = feature::sse2;
constexpr unsigned ssse3 = feature::with_ssse3;
constexpr unsigned avx2 = feature::with_avx2;
// AVX2 without the BMI sets its code is built with.
constexpr unsigned avx2_alone = feature::with_ssse3 | feature::avx2;

TEST(Choose, TheRecordScanByFeatures) {
  EXPECT_EQ(picks(&kernels::scan, none), "portable");
  EXPECT_EQ(picks(&kernels::scan, sse2), "sse2");
  EXPECT_EQ(picks(&kernels::scan, ssse3), "ssse3");
  EXPECT_EQ(picks(&kernels::scan, avx2), "ssse3");
  EXPECT_EQ(picks(&kernels::scan, feature::ssse3), "portable");  // no SSE2
}

TEST(Choose, TheEchoLoopByFeatures) {
  EXPECT_EQ(picks(&kernels::echo, none), "portable");
  EXPECT_EQ(picks(&kernels::echo, sse2), "portable");
  EXPECT_EQ(picks(&kernels::echo, ssse3), "ssse3");
  EXPECT_EQ(picks(&kernels::echo, avx2), "ssse3");
}

TEST(Choose, TheWhiteSpaceSearchesByFeatures) {
  for (const auto routine :
       {&kernels::skip_white_space, &kernels::last_graph}) {
    EXPECT_EQ(picks(routine, none), "portable");
    EXPECT_EQ(picks(routine, sse2), "sse2");
    EXPECT_EQ(picks(routine, ssse3), "ssse3");
    EXPECT_EQ(picks(routine, avx2_alone), "ssse3");
    EXPECT_EQ(picks(routine, avx2), "avx2");
    EXPECT_EQ(picks(routine, feature::avx2), "portable");
  }
}

TEST(Choose, TheLineSearchesByFeatures) {
  EXPECT_EQ(picks(&kernels::count_lines, none), "portable");
  EXPECT_EQ(picks(&kernels::count_lines, sse2), "sse2");
  EXPECT_EQ(picks(&kernels::count_lines, ssse3), "sse2");
  EXPECT_EQ(picks(&kernels::count_lines, avx2_alone), "sse2");
  EXPECT_EQ(picks(&kernels::count_lines, avx2), "avx2");
  EXPECT_EQ(picks(&kernels::last_line_end, none), "portable");
  EXPECT_EQ(picks(&kernels::last_line_end, sse2), "sse2");
  EXPECT_EQ(picks(&kernels::last_line_end, avx2_alone), "sse2");
  EXPECT_EQ(picks(&kernels::last_line_end, avx2), "avx2");
}
TEST(Choose, TheTextModeStepsByFeatures) {
  EXPECT_EQ(picks(&kernels::find_cr_or_ctrl_z, none), "portable");
  EXPECT_EQ(picks(&kernels::find_cr_or_ctrl_z, sse2), "sse2");
  EXPECT_EQ(picks(&kernels::move_plain, none), "portable");
  EXPECT_EQ(picks(&kernels::move_plain, avx2), "sse2");
  EXPECT_EQ(picks(&kernels::copy_lines, none), "portable");
  EXPECT_EQ(picks(&kernels::copy_lines, ssse3), "sse2");
}

// The set and each routine at every level of the instruction sets a
// processor may have: a set that asks more than its code uses, or less,
// or that takes another set's routine where it has a better one, picks
// another implementation at some level.
const unsigned levels[] = {
    none,
    sse2,
    ssse3,
    avx2_alone,
    avx2_alone | feature::bmi1,  // BMI2 missing
    avx2,
};

template <class Function>
std::vector<std::string> picks_at_every_level(Function* kernels::*routine) {
  std::vector<std::string> names;
  for (const unsigned have : levels) names.push_back(picks(routine, have));
  return names;
}

std::vector<std::string> sets_at_every_level() {
  std::vector<std::string> names;
  for (const unsigned have : levels)
    names.emplace_back(choose_kernels(have).name);
  return names;
}

TEST(Choose, EveryTableAtEveryLevel) {
  using names = std::vector<std::string>;
  const names vector_steps = {"portable", "sse2",  "ssse3",
                              "ssse3",    "ssse3", "avx2"};
  const names line_steps = {"portable", "sse2", "sse2", "sse2", "sse2", "avx2"};
  const names text_steps = {"portable", "sse2", "sse2", "sse2", "sse2", "sse2"};
  const std::pair<const char*, std::pair<names, names>> rows[] = {
      {"the set", {sets_at_every_level(), vector_steps}},
      {"scan",
       {picks_at_every_level(&kernels::scan),
        {"portable", "sse2", "ssse3", "ssse3", "ssse3", "ssse3"}}},
      {"echo",
       {picks_at_every_level(&kernels::echo),
        {"portable", "portable", "ssse3", "ssse3", "ssse3", "ssse3"}}},
      {"skip_white_space",
       {picks_at_every_level(&kernels::skip_white_space), vector_steps}},
      {"last_graph",
       {picks_at_every_level(&kernels::last_graph), vector_steps}},
      {"count_lines",
       {picks_at_every_level(&kernels::count_lines), line_steps}},
      {"last_line_end",
       {picks_at_every_level(&kernels::last_line_end), line_steps}},
      {"find_cr_or_ctrl_z",
       {picks_at_every_level(&kernels::find_cr_or_ctrl_z), text_steps}},
      {"move_plain", {picks_at_every_level(&kernels::move_plain), text_steps}},
      {"copy_lines", {picks_at_every_level(&kernels::copy_lines), text_steps}},
  };
  for (const auto& [routine, got_wanted] : rows) {
    EXPECT_EQ(got_wanted.first, got_wanted.second)
        << routine << ", at: none, SSE2, SSSE3, AVX2 alone, AVX2 and BMI1, "
        << "AVX2 and both BMI sets";
  }
}
#else
TEST(Choose, OnlyThePortableCode) {
  EXPECT_EQ(picks(&kernels::scan, ~0u), "portable");
  EXPECT_EQ(picks(&kernels::echo, ~0u), "portable");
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
  EXPECT_STREQ(chosen_kernels().name,
               choose_kernels(processor_features()).name);
  EXPECT_TRUE(runs_here(chosen_kernels()));
}

}  // namespace
