/* Prints what the processor says it has of the instruction sets that the
 * program's ways are chosen by, as the program asks: "sse2 yes ssse3 no".
 * .ci/cpu_models.sh runs it under each emulated model, to know which
 * ways the program takes there. */
#include <stdio.h>

int main(void) {
  __builtin_cpu_init();
  printf("sse2 %s ssse3 %s\n", __builtin_cpu_supports("sse2") ? "yes" : "no",
         __builtin_cpu_supports("ssse3") ? "yes" : "no");
  return ferror(stdout) ? 1 : 0;
}
