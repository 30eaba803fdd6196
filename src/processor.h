#ifndef RECECHO_PROCESSOR_H
#define RECECHO_PROCESSOR_H

#include <atomic>
#include <cstddef>
#include <type_traits>

// Code chosen by what the processor has. A routine with vector code has a
// table of implementations, the best first and the portable one, which
// needs nothing, last; the first one this processor runs is chosen on the
// routine's first call and kept for the run. The tests call every entry,
// and hand choose() stated features to check what it picks.

// Vector code for instruction sets the build does not assume, on x86-64
// and 32-bit x86 (where even SSE2 is asked for: the oldest processors a
// 32-bit Windows runs on lack it); elsewhere the portable code alone.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define RECECHO_X86_VECTORS 1
#else
#define RECECHO_X86_VECTORS 0
#endif

// What an implementation needs of the processor, as bits.
namespace feature {
constexpr unsigned sse2 = 1u << 0;
constexpr unsigned ssse3 = 1u << 1;
// With the operating system's support for its registers, which
// __builtin_cpu_supports asks for.
constexpr unsigned avx2 = 1u << 2;
constexpr unsigned bmi1 = 1u << 3;
constexpr unsigned bmi2 = 1u << 4;
// What code built for a set needs: the sets it builds on too.
constexpr unsigned with_ssse3 = sse2 | ssse3;
constexpr unsigned with_avx2 = with_ssse3 | avx2 | bmi1 | bmi2;
}  // namespace feature

// This processor's features, asked once.
inline unsigned processor_features() {
#if RECECHO_X86_VECTORS
  static const unsigned have = [] {
    __builtin_cpu_init();
    unsigned f = 0;
    if (__builtin_cpu_supports("sse2")) f |= feature::sse2;
    if (__builtin_cpu_supports("ssse3")) f |= feature::ssse3;
    if (__builtin_cpu_supports("avx2")) f |= feature::avx2;
    if (__builtin_cpu_supports("bmi")) f |= feature::bmi1;
    if (__builtin_cpu_supports("bmi2")) f |= feature::bmi2;
    return f;
  }();
  return have;
#else
  return 0;
#endif
}

template <class Function>
struct implementation {
  const char* name;
  unsigned needs;  // the features it runs with
  Function* run;
};

template <class Function>
struct implementation_table {
  const implementation<Function>* first;
  std::size_t size;
  const implementation<Function>* begin() const { return first; }
  const implementation<Function>* end() const { return first + size; }
};

// The table of an array of implementations, the portable one last.
template <class Function, std::size_t N>
constexpr implementation_table<Function> table_of(
    const implementation<Function> (&list)[N]) {
  return {list, N};
}

// The first implementation that needs nothing outside have.
template <class Function>
constexpr const implementation<Function>& choose(
    const implementation_table<Function>& table, unsigned have) {
  for (const implementation<Function>& impl : table) {
    if ((impl.needs & ~have) == 0) return impl;
  }
  return table.first[table.size - 1];
}

template <class Function>
bool runs_here(const implementation<Function>& impl) {
  return (impl.needs & ~processor_features()) == 0;
}

// A table's choice for this processor. run starts as a function that
// makes the choice, keeps it in run and calls it: constant-initialised,
// so that a call from another file's static initialisation finds it.
template <const auto& Table,
          class Function = std::remove_pointer_t<decltype(Table.first->run)>>
struct chosen;

template <const auto& Table, class R, class... A>
struct chosen<Table, R(A...)> {
  static const implementation<R(A...)>& get() {
    static const implementation<R(A...)>& impl =
        choose(Table, processor_features());
    return impl;
  }
  static R call(A... a) { return run.load(std::memory_order_relaxed)(a...); }
  static R first(A... a) {
    R (*const f)(A...) = get().run;
    run.store(f, std::memory_order_relaxed);
    return f(a...);
  }
  static inline std::atomic<R (*)(A...)> run{first};
};

#endif
