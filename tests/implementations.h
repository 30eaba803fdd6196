#ifndef RECECHO_TESTS_IMPLEMENTATIONS_H
#define RECECHO_TESTS_IMPLEMENTATIONS_H

// Every implementation of a routine as a test parameter, named by its
// name, the same way for every routine: one this processor lacks shows as
// skipped. A kernel's implementations are the distinct ones that the
// kernel sets hold, every set looked at.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernels.h"
#include "processor.h"

template <class Function>
struct implementation {
  const char* name;
  unsigned needs;  // the features it runs with
  Function* function;
};

template <class Function>
struct implementation_table {
  const implementation<Function>* data;
  std::size_t size;
  const implementation<Function>* begin() const { return data; }
  const implementation<Function>* end() const { return data + size; }
};

// The table of an array of implementations, the best first.
template <class Function, std::size_t N>
constexpr implementation_table<Function> table_of(
    const implementation<Function> (&list)[N]) {
  return {list, N};
}

template <class Function>
bool runs_here(const implementation<Function>& impl) {
  return runs_here(impl.needs);
}

// Each distinct routine the sets hold at routine, the best first, named by
// the least set that holds it, which needs the least of the processor.
template <class Function>
std::vector<implementation<Function>> implementations_of(
    Function* kernels::*routine) {
  std::vector<implementation<Function>> list;
  for (const kernels* set : kernel_sets) {
    Function* const f = set->*routine;
    bool held = false;
    for (implementation<Function>& impl : list) {
      if (impl.function == f) {
        impl = {set->name, set->needs, f};
        held = true;
      }
    }
    if (!held) list.push_back({set->name, set->needs, f});
  }
  return list;
}

// The name of the implementation of routine in the set chosen for the
// features have.
template <class Function>
std::string picks(Function* kernels::*routine, unsigned have) {
  Function* const f = choose_kernels(have).*routine;
  for (const implementation<Function>& impl : implementations_of(routine)) {
    if (impl.function == f) return impl.name;
  }
  return "none";
}

template <class Function>
void PrintTo(const implementation<Function>& impl, std::ostream* out) {
  *out << impl.name;
}

template <class Function>
class Implementation : public testing::TestWithParam<implementation<Function>> {
 protected:
  void SetUp() override {
    if (!runs_here(this->GetParam())) {
      GTEST_SKIP() << "the processor lacks " << this->GetParam().name;
    }
  }
};

template <class Function>
auto every_implementation(const implementation_table<Function>& table) {
  return testing::ValuesIn(table.begin(), table.end());
}

template <class Function>
auto every_implementation(Function* kernels::*routine) {
  return testing::ValuesIn(implementations_of(routine));
}

struct implementation_name {
  template <class Function>
  std::string operator()(
      const testing::TestParamInfo<implementation<Function>>& info) const {
    return info.param.name;
  }
};

#endif
