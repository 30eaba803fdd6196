// The record's reader against the standard extraction of a character and
// then a 32-bit integer: after every read the fields, the state bits and
// the position reached must be the same. Any difference aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cls.h"
#include "test_support.h"

namespace {

std::streamoff where(std::istream& in) {
  return in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

void check(bool same, const char* what) {
  if (!same) {
    std::fprintf(stderr, "reader differs from the standard: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream a(input);
  std::istringstream b(input);
  cls r('q', 42);
  signed char c = 'q';
  std::int32_t i = 42;
  for (;;) {
    a >> r;
    b >> c >> i;
    check(text(r) == fields(c, i), "fields");
    check(a.rdstate() == b.rdstate(), "state");
    check(where(a) == where(b), "position");
    if (!a) break;
  }
  return 0;
}
