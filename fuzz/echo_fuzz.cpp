// The whole echo loop on in-memory streams: it must end, and what it wrote
// and why it stopped must match what the standard extraction reads of the
// same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "echo.h"

namespace {

struct bytes {
  const char* p;
  std::size_t left;
  io_result operator()(char* to, std::size_t n) {
    // Short reads, so records cross refills.
    const std::size_t k = n < left ? (n < 7 ? n : 7) : left;
    std::memcpy(to, p, k);
    p += k;
    left -= k;
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  input_buffer buf(bytes{p, size}, nullptr, 16);
  std::istream in(&buf);
  std::ostringstream out;
  cls ss(' ', 0);
  const outcome o = echo(in, buf, out, ss);

  std::istringstream ref(std::string(p, size));
  signed char c = ' ';
  std::int32_t i = 0;
  std::string expected;
  bool at_end = false;
  for (;;) {
    ref >> std::ws;
    at_end = ref.eof();
    ref >> c >> i;
    std::ostringstream line;
    line << c << "  " << i << '\n';
    expected += line.str();
    if (!ref) break;
  }
  const stop why = at_end ? stop::end : stop::malformed;
  if (out.str() != expected || o.why != why ||
      (why == stop::malformed) == o.what.empty()) {
    std::fprintf(stderr, "echo loop differs from the standard reading\n");
    std::abort();
  }
  return 0;
}
