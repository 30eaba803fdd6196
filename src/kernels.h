#ifndef RECECHO_KERNELS_H
#define RECECHO_KERNELS_H

#include <atomic>

#include "crlf_translation.h"
#include "echo.h"
#include "line_count.h"
#include "processor.h"
#include "record_scan.h"
#include "space_search.h"

// The routines with vector code, one set of them per instruction set: a
// set takes another's routine where it has none better of its own. The
// sets are in kernel_sets, the best first and the portable one, which
// needs nothing, last; the first that this processor runs is chosen once
// and kept for the run. The tests call every set's routines, and hand
// choose_kernels() stated features to check what it picks.
struct kernels {
  const char* name;
  unsigned needs;  // the features its code runs with
  record_scan* scan;
  graph_search* skip_white_space;
  graph_search* last_graph;
  line_count* count_lines;
  line_end_search* last_line_end;
  // The text mode's three steps.
  cr_or_ctrl_z_search* find_cr_or_ctrl_z;
  plain_move* move_plain;
  line_copy* copy_lines;
  echo_loop* echo;
};

// Each set in its own files (src/x86/ for the vector ones); kernels.cpp
// lists what each holds.
#if RECECHO_X86_VECTORS
extern const kernels avx2_kernels;
extern const kernels ssse3_kernels;
extern const kernels sse2_kernels;
#endif
extern const kernels portable_kernels;

inline const kernels* const kernel_sets[] = {
#if RECECHO_X86_VECTORS
    &avx2_kernels,
    &ssse3_kernels,
    &sse2_kernels,
#endif
    &portable_kernels,
};

// The first set that needs nothing outside have.
const kernels& choose_kernels(unsigned have);

// The set chosen for this processor, on the first call.
const kernels& chosen_kernels();

inline bool runs_here(const kernels& set) { return runs_here(set.needs); }

// A routine of the chosen set, called through a pointer of its own. The
// pointer starts as a function that asks for the chosen set, keeps its
// routine in the pointer and calls it: constant-initialised, so that a
// call from another file's static initialisation finds it.
template <auto Routine>
struct chosen;

template <class R, class... A, R (*kernels::*Routine)(A...)>
struct chosen<Routine> {
  static R call(A... a) {
    return pointer.load(std::memory_order_relaxed)(a...);
  }
  static R resolve(A... a) {
    R (*const f)(A...) = chosen_kernels().*Routine;
    pointer.store(f, std::memory_order_relaxed);
    return f(a...);
  }
  static inline std::atomic<R (*)(A...)> pointer{resolve};
};

#endif
