/* Prints what the processor says it has of the instruction sets that the
 * program's implementations are chosen by, as the program asks:
 * "sse2 yes ssse3 no avx2 no bmi no bmi2 no". .ci/cpu_models.sh runs it
 * under each emulated model, to know which implementations the program
 * takes there. */
#include <stdio.h>

int main(void) {
  __builtin_cpu_init();
  printf("sse2 %s ssse3 %s avx2 %s bmi %s bmi2 %s\n",
         __builtin_cpu_supports("sse2") ? "yes" : "no",
         __builtin_cpu_supports("ssse3") ? "yes" : "no",
         __builtin_cpu_supports("avx2") ? "yes" : "no",
         __builtin_cpu_supports("bmi") ? "yes" : "no",
         __builtin_cpu_supports("bmi2") ? "yes" : "no");
  return ferror(stdout) ? 1 : 0;
}
