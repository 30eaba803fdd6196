#ifndef RECECHO_TESTS_IMPLEMENTATIONS_H
#define RECECHO_TESTS_IMPLEMENTATIONS_H

// Every implementation of a routine as a test parameter, named by its
// name, the same way for every table: one this processor lacks shows as
// skipped.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "processor.h"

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

struct implementation_name {
  template <class Function>
  std::string operator()(
      const testing::TestParamInfo<implementation<Function>>& info) const {
    return info.param.name;
  }
};

#endif
