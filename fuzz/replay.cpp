// Runs a fuzz target on files, one call each, for builds without
// libFuzzer: the committed corpus runs as ordinary tests with any compiler.
// Usage: TARGET_replay FILE...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    std::ifstream in(argv[k], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "replay: cannot open %s\n", argv[k]);
      return 2;
    }
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()),
                           data.size());
    std::printf("%s: %zu bytes, ok\n", argv[k], data.size());
  }
  return 0;
}
