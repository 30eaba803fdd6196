/* Writes a workload to standard output; the same arguments always give the
 * same bytes. gen N [MODE], by MODE:
 *   wide (the default)  N records: printable characters (digits and signs
 *                       among them), numbers anywhere in the 32-bit range,
 *                       mixed separators and line ends
 *   mixed               the same, but two thirds of the numbers lie within
 *                       +-1000
 *   short               N records "a 1", one a line
 *   ten-digit           N records like wide ones, each number of ten
 *                       digits, of either sign
 *   white-space         N records like mixed ones, each followed by 1000
 *                       bytes of white space: spaces, a tab every ten
 *                       bytes and a line end every hundred
 *   space-run           a record, N spaces, a record
 *   lengths             N records "c n", one a line, each number of 1 to
 *                       10 digits at random, of either sign: a length
 *                       that no branch predictor can learn */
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
  const long n = argc > 1 ? atol(argv[1]) : 5000000;
  const char* mode = argc > 2 ? argv[2] : "wide";
  if (strcmp(mode, "short") == 0) {
    for (long k = 0; k < n; ++k) fputs("a 1\n", stdout);
  } else if (strcmp(mode, "space-run") == 0) {
    fputs("a 1", stdout);
    for (long k = 0; k < n; ++k) putchar(' ');
    fputs("\nb -2\n", stdout);
  } else if (strcmp(mode, "lengths") == 0) {
    for (long k = 0; k < n; ++k) {
      const char c = (char)(33 + next() % 94);
      const uint32_t digits = 1 + next() % 10;
      uint32_t low = 1, m;
      for (uint32_t d = 1; d < digits; ++d) low *= 10;
      if (digits == 1) {
        m = next() % 10;
      } else if (digits == 10) {
        m = low + next() % (2147483647u - low + 1);
      } else {
        m = low + next() % (9 * low);
      }
      const int minus = next() % 2 && m != 0; /* no "-0" */
      printf("%c %s%u\n", c, minus ? "-" : "", (unsigned)m);
    }
  } else {
    const int mixed = strcmp(mode, "mixed") == 0;
    const int ten = strcmp(mode, "ten-digit") == 0;
    const int spaced = strcmp(mode, "white-space") == 0;
    if (!mixed && !ten && !spaced && strcmp(mode, "wide") != 0) {
      fprintf(stderr, "gen: unknown mode '%s'\n", mode);
      return 2;
    }
    char gap[1001];
    for (int k = 0; k < 1000; ++k)
      gap[k] = (char)(k % 100 == 99 ? '\n' : k % 10 == 4 ? '\t' : ' ');
    gap[1000] = '\0';
    for (long k = 0; k < n; ++k) {
      const char c = (char)(33 + next() % 94);
      int32_t v = (int32_t)next();
      if ((mixed || spaced) && next() % 3 != 0)
        v = (int32_t)(next() % 2001) - 1000;
      if (ten) {
        /* 1000000000 to 2147483647, or its negative (-2147483648 too) */
        const uint32_t m = 1000000000u + next() % 1147483649u;
        v = next() % 2 ? (int32_t)(0u - m)
                       : (int32_t)(m == 2147483648u ? m - 1 : m);
      }
      if (spaced)
        printf("%c%s%d%s", c, seps[next() % 5], v, gap);
      else
        printf("%c%s%d%s", c, seps[next() % 5], v, ends[next() % 5]);
    }
  }
  return ferror(stdout) ? 1 : 0;
}
