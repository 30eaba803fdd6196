// Built with the shipped exe's guard and stack protector: "guard" prints
// the guard as the program finds it, "overrun N" writes N bytes into a
// local array of 8 and returns. For windows_guard_test.py.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "attributes.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name gcc's checks use
extern "C" std::uintptr_t __stack_chk_guard;

namespace {

RECECHO_NOINLINE void overrun(std::size_t n) {
  char local[8];
  volatile char* p = local;
  for (std::size_t i = 0; i < n; ++i) p[i] = 'x';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "overrun") == 0) {
    overrun(std::strtoul(argv[2], nullptr, 10));
    std::puts("returned");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
    std::printf("%#llx\n", static_cast<unsigned long long>(__stack_chk_guard));
    return 0;
  }
  return 2;
}
