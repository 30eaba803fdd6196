/* Writes N records to standard output: printable characters (digits and
 * signs among them), numbers over the whole 32-bit range, and mixed
 * separators and line ends. The same N always gives the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state = 0x9e3779b97f4a7c15u;

static uint32_t next(void) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return (uint32_t)(state >> 32);
}

int main(int argc, char** argv) {
  static const char* seps[] = {" ", "", "\t", "  ", " \t"};
  static const char* ends[] = {"\n", " ", "\r\n", "\n\n", "\t"};
  long n = argc > 1 ? atol(argv[1]) : 5000000;
  for (long k = 0; k < n; ++k) {
    const char c = (char)(33 + next() % 94);
    const int32_t v = (int32_t)next();
    printf("%c%s%d%s", c, seps[next() % 5], v, ends[next() % 5]);
  }
  return ferror(stdout) ? 1 : 0;
}
