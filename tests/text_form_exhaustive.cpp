// The record's text for every 32-bit number, on both ways of writing it,
// against std::to_chars, the numbers split among the threads asked for.
// Exits 0 when every text is right, 1 at the first wrong one (its number
// on standard error).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "text_check.h"
#include "text_form.h"

namespace {

// The numbers whose magnitudes lie from first to last, both included; the
// first wrong one is kept in wrong, if none is wrong yet.
void check_range(std::uint32_t first, std::uint32_t last,
                 std::atomic<std::int64_t>& wrong) {
  text_check<form_64, form_32> check;
  std::int64_t at = 0;
  if (!check.right(first, last, at)) {
    std::int64_t none = INT64_MAX;
    wrong.compare_exchange_strong(none, at);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long threads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1;
  if (threads < 1 || threads > 256) {
    std::fprintf(stderr, "usage: %s [threads, 1 to 256]\n", argv[0]);
    return 2;
  }
  // Magnitudes from 0 to 2^31, each for both signs.
  const std::uint64_t count = (std::uint64_t{1} << 31) + 1;
  std::atomic<std::int64_t> wrong{INT64_MAX};
  std::vector<std::thread> running;
  for (long k = 0; k < threads; ++k) {
    const auto t = static_cast<std::uint64_t>(k);
    const auto n = static_cast<std::uint64_t>(threads);
    running.emplace_back(check_range, static_cast<std::uint32_t>(count * t / n),
                         static_cast<std::uint32_t>(count * (t + 1) / n - 1),
                         std::ref(wrong));
  }
  for (std::thread& t : running) t.join();
  if (wrong != INT64_MAX) {
    std::fprintf(stderr, "wrong text for %lld\n",
                 static_cast<long long>(wrong.load()));
    return 1;
  }
  std::printf("every 32-bit number's text right, both ways\n");
  return 0;
}
