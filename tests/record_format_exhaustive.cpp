// The record's text on both ways of writing it, against std::to_chars, for
// every number whose magnitude lies from FIRST to LAST, both included, each
// for both signs: the magnitudes from 0 to 2^31 are every 32-bit number.
// CTest runs the whole range as parts side by side, one processor each.
// Exits 0 when every text is right, 1 at the first wrong one (its number
// on standard error), 2 on arguments that name no such range.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "record_format.h"
#include "text_check.h"

namespace {

constexpr unsigned long long top = std::uint64_t{1} << 31;

// A magnitude from 0 to 2^31, written in decimal and nothing else.
bool magnitude(const char* text, std::uint32_t& m) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > top) return false;
  m = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  if (argc != 3 || !magnitude(argv[1], first) || !magnitude(argv[2], last) ||
      first > last) {
    std::fprintf(stderr, "usage: %s FIRST LAST (magnitudes, 0 to %llu)\n",
                 argv[0], top);
    return 2;
  }
  text_check<form_64, form_32> check;
  std::int64_t wrong = 0;
  if (!check.right(first, last, wrong)) {
    std::fprintf(stderr, "wrong text for %lld\n",
                 static_cast<long long>(wrong));
    return 1;
  }
  std::printf("magnitudes %lu to %lu: every number's text right, both ways\n",
              static_cast<unsigned long>(first),
              static_cast<unsigned long>(last));
  return 0;
}
