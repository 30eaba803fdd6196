/* The same echo with C stdio: scanf and printf. For valid input only. */
#include <stdio.h>

int main(void) {
  char c = ' ';
  int i = 0;
  fputs("abc\na  10   0\n", stdout);
  while (scanf(" %c%d", &c, &i) == 2) printf("%c  %d\n", c, i);
  printf("%c  %d\n", c, i); /* the read that found the end echoes too */
  return ferror(stdout) ? 2 : 0;
}
