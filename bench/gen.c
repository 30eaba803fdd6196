/* Writes N records to standard output: printable characters (digits and
 * signs among them), numbers and mixed separators and line ends. With
 * "wide" (the default) the numbers lie anywhere in the 32-bit range; with
 * "mixed", a third do and the rest lie within +-1000. The same arguments
 * always give the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state = 0x9e3779b97f4a7c15u;

static uint32_t next(void) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return (uint32_t)(state >> 32);
}

int main(int argc, char** argv) {
  static const char* seps[] = {" ", "", "\t", "  ", " \t"};
  static const char* ends[] = {"\n", " ", "\r\n", "\n\n", "\t"};
  long n = argc > 1 ? atol(argv[1]) : 5000000;
  int mixed = argc > 2 && strcmp(argv[2], "mixed") == 0;
  for (long k = 0; k < n; ++k) {
    const char c = (char)(33 + next() % 94);
    int32_t v = (int32_t)next();
    if (mixed && next() % 3 != 0) v = (int32_t)(next() % 2001) - 1000;
    printf("%c%s%d%s", c, seps[next() % 5], v, ends[next() % 5]);
  }
  return ferror(stdout) ? 1 : 0;
}
