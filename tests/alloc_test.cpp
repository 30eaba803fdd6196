// The record's operators allocate as the standard operators do, and where
// operator new fails they fail no read or write the standard would not:
// this executable replaces the global operator new to count or refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <sstream>
#include <string>

#include "cls.h"
#include "test_support.h"

// Kept by the replacement operator new (counting_new.cpp, a file of its
// own so that no call here is compiled together with it).
extern std::size_t allocations;
extern bool refusing;

namespace {

// Runs a call, counting the allocations it makes, or refusing them all;
// gives what it threw, "" if nothing.
std::string watched(bool refuse, std::size_t& count,
                    const std::function<void()>& call) {
  const std::size_t before = allocations;
  refusing = refuse;
  std::string thrown = attempt(call);
  refusing = false;
  count = allocations - before;
  return thrown;
}

// Whatever is made once per process (locale caches, the standard
// streams' set-up) is made here, before any count.
void warm_up() {
  std::istringstream in("a 1 b 2");
  std::ostringstream out;
  cls r('q', 0);
  signed char c = 0;
  std::int32_t i = 0;
  in >> r >> c >> i;
  out << r << c << i;
}

const char* const input = "a 5 b -6 c 1234567           ";

class Allocation : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { warm_up(); }
};

// On a new stream, the first read and the first write.
TEST_P(Allocation, TheFirstRecordOnAStreamAsTheStandard) {
  const bool refuse = GetParam();
  std::istringstream in_a(input);
  std::istringstream in_b(input);
  std::ostringstream out_a;
  std::ostringstream out_b;
  out_a << std::string(50, '.');  // room, so that writing needs no more
  out_b << std::string(50, '.');
  cls r('q', 42);
  signed char c = 'q';
  std::int32_t i = 42;
  std::size_t na = 0;
  std::size_t nb = 0;
  const std::string ta = watched(refuse, na, [&] { in_a >> r; });
  const std::string tb = watched(refuse, nb, [&] { in_b >> c >> i; });
  EXPECT_EQ(ta, tb) << "reading";
  EXPECT_EQ(na, nb) << "allocations reading";
  EXPECT_EQ(text(r), fields(c, i));
  EXPECT_EQ(state(in_a), state(in_b));
  const std::string wa = watched(refuse, na, [&] { out_a << r; });
  const std::string wb = watched(refuse, nb, [&] { out_b << c << "  " << i; });
  EXPECT_EQ(wa, wb) << "writing";
  EXPECT_EQ(na, nb) << "allocations writing";
  EXPECT_EQ(out_a.str(), out_b.str());
  EXPECT_EQ(state(out_a), state(out_b));
  // And a second record each way, with operator new as it was.
  watched(refuse, na, [&] { in_a >> r; });
  watched(refuse, nb, [&] { in_b >> c >> i; });
  EXPECT_EQ(na, nb) << "allocations reading again";
  EXPECT_EQ(text(r), fields(c, i));
}

std::string refusal_name(const testing::TestParamInfo<bool>& info) {
  return info.param ? "operator_new_failing" : "operator_new_counted";
}

INSTANTIATE_TEST_SUITE_P(New, Allocation, testing::Bool(), refusal_name);

}  // namespace
