// The vector state each routine leaves behind: code built for AVX that
// returns with the upper halves of the vector registers in use makes every
// SSE instruction after it (the record scan, the C library) pay, on some
// processors for as long as they stay so. Instruction counts cannot see
// it; the processor says which state it holds as in use (XGETBV with
// ECX = 1), and this reads it after each routine.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "attributes.h"
#include "implementations.h"
#include "line_count.h"
#include "processor.h"
#include "space_search.h"

#if RECECHO_X86_VECTORS
#include <cpuid.h>
#endif

namespace {

#if RECECHO_X86_VECTORS

// Whether XGETBV with ECX = 1 is there, and AVX with the operating
// system's support for its registers (without which there is no upper
// state to leave in use).
bool in_use_readable() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const unsigned osxsave = 1u << 27, avx = 1u << 28;
  if ((c & (osxsave | avx)) != (osxsave | avx)) return false;
  if (__get_cpuid_max(0, nullptr) < 0xd) return false;
  __cpuid_count(0xd, 1, a, b, c, d);
  return (a & (1u << 2)) != 0;
}

// The state components the processor holds as in use.
std::uint32_t in_use() {
  std::uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  static_cast<void>(high);
  return low;
}

// The upper halves of the AVX registers (YMM_Hi128).
constexpr std::uint32_t avx_upper = 1u << 2;

// Whether run(p, e) leaves the upper state in use. The test's own code and
// the library may have left it so: it is cleared just before the call,
// here, in code not built for AVX, so that nothing between dirties it.
template <class Function>
RECECHO_NOINLINE bool leaves_upper_in_use(Function* routine, const char* p,
                                          const char* e) {
  __asm__ volatile("vzeroupper" ::: "memory");
  const auto result = routine(p, e);
  const std::uint32_t state = in_use();
  __asm__ volatile("" : : "g"(result));
  return (state & avx_upper) != 0;
}

// Buffers that take each routine to each of its exits: every length up to
// a few vectors' worth and some past a long loop's step (a line count's
// lanes are summed every 8064 bytes), each with the byte the routine looks
// for nowhere, first, last and in the middle and the last 8, 16 and 32 in.
struct layout {
  std::size_t size;
  std::size_t at;  // where the sought byte is; size for nowhere
};

std::vector<layout> layouts() {
  std::vector<layout> all;
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 300; ++n) sizes.push_back(n);
  for (const std::size_t n : {4000u, 8064u, 8200u, 9000u}) sizes.push_back(n);
  for (const std::size_t n : sizes) {
    all.push_back({n, n});
    for (const std::size_t back : {1u, 9u, 17u, 33u}) {
      if (n >= back) all.push_back({n, n - back});
    }
    if (n > 0) {
      all.push_back({n, 0});
      all.push_back({n, n / 2});
    }
  }
  return all;
}

template <class Function>
struct routine {
  const char* name;
  Function* kernels::*routine;
  char fill;    // the bytes it passes over
  char sought;  // the byte it looks for
};

// Each implementation that runs here on every layout; the first few
// layouts that leave the state in use are named.
template <class Function>
void check(const routine<Function>& r) {
  for (const implementation<Function>& impl : implementations_of(r.routine)) {
    if (!runs_here(impl)) continue;
    int failed = 0;
    for (const layout& l : layouts()) {
      std::string text(l.size, r.fill);
      if (l.at < l.size) text[l.at] = r.sought;
      const char* p = text.data();
      if (leaves_upper_in_use(impl.function, p, p + text.size()) &&
          ++failed <= 3) {
        ADD_FAILURE() << r.name << "/" << impl.name
                      << " leaves the AVX upper state in use on " << l.size
                      << " bytes, "
                      << (l.at < l.size
                              ? "the byte it seeks at " + std::to_string(l.at)
                              : std::string("without the byte it seeks"));
      }
    }
    EXPECT_EQ(failed, 0) << r.name << "/" << impl.name << ": of "
                         << layouts().size() << " layouts";
  }
}

TEST(VectorState, EveryRoutineLeavesTheUpperStateClearOnEveryExit) {
  if (!in_use_readable()) {
    GTEST_SKIP() << "the processor has no AVX or cannot say which state is "
                    "in use (XGETBV with ECX = 1)";
  }
  check(routine<line_count>{"count_lines", &kernels::count_lines, 'x', '\n'});
  check(routine<line_end_search>{"last_line_end", &kernels::last_line_end, 'x',
                                 '\n'});
  check(routine<graph_search>{"skip_white_space", &kernels::skip_white_space,
                              ' ', 'x'});
  check(routine<graph_search>{"last_graph", &kernels::last_graph, ' ', 'x'});
}

#else

TEST(VectorState, EveryRoutineLeavesTheUpperStateClearOnEveryExit) {
  GTEST_SKIP() << "no vector code in this build";
}

#endif

}  // namespace
