/* The same echo as a hand-written read/write loop: the floor for a program
 * that parses and formats each record. For valid input only. */
#include <stdint.h>
#include <string.h>
#include <unistd.h>

static char in[1 << 16];
static char out[1 << 16];
/* Unread input is in[in_at] up to in[in_end]; both start equal, so the first peek reads. */
static size_t in_at, in_end, out_at;

static void drain(void) {
  size_t p = 0;
  while (p < out_at) {
    ssize_t n = write(1, out + p, out_at - p);
    if (n <= 0) _exit(2);
    p += (size_t)n;
  }
  out_at = 0;
}

/* Returns the next byte without consuming it, so callers advance in_at themselves; -1 means end of
   input or a read error. */
static int peek(void) {
  if (in_at == in_end) {
    /* Pending output goes out before a read that may block. */
    drain();
    ssize_t n = read(0, in, sizeof in);
    if (n <= 0) return -1;
    in_at = 0;
    in_end = (size_t)n;
  }
  return (unsigned char)in[in_at];
}

static int is_space(int b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

static void put_record(char c, int32_t v) {
  /* The longest record takes 15 bytes: character, two spaces, sign, ten digits and line end. */
  char t[16];
  char *e = t + sizeof t, *p = e;
  /* Negating as unsigned keeps INT32_MIN from overflowing: it gives 2147483648. */
  uint32_t m = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  *--p = '\n';
  do {
    *--p = (char)('0' + m % 10);
    m /= 10;
  } while (m);
  if (v < 0) *--p = '-';
  *--p = ' ';
  *--p = ' ';
  *--p = c;
  if (sizeof out - out_at < (size_t)(e - p)) drain();
  memcpy(out + out_at, p, (size_t)(e - p));
  out_at += (size_t)(e - p);
}

int main(void) {
  char c = ' ';
  int32_t v = 0;
  static const char header[] = "abc\na  10   0\n";
  memcpy(out, header, sizeof header - 1);
  out_at = sizeof header - 1;
  for (;;) {
    int b;
    while ((b = peek()) >= 0 && is_space(b)) in_at++;
    if (b < 0) break;
    c = (char)b;
    in_at++;
    while ((b = peek()) >= 0 && is_space(b)) in_at++;
    int neg = 0;
    if (b == '-' || b == '+') {
      neg = b == '-';
      in_at++;
      b = peek();
    }
    /* 64 bits hold 2147483648, the magnitude of INT32_MIN, before the sign is applied. */
    int64_t m = 0;
    while (b >= '0' && b <= '9') {
      m = m * 10 + (b - '0');
      in_at++;
      b = peek();
    }
    v = (int32_t)(neg ? -m : m);
    put_record(c, v);
  }
  /* Repeats the last record, or the initial blank and 0 when there was none. */
  put_record(c, v);
  drain();
  return 0;
}
