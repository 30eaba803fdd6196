/* The floor: the same echo as a tight loop over whole 1 MiB buffers, with
 * no streams. It parses the complete records of a buffer in place, carries
 * the cut record over to the next read, formats numbers with a two-digit
 * table and writes once per MiB. For well-formed input only. */
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#define SIZE (1 << 20)

static char in[SIZE + 64];
static char out[SIZE + 64];
static size_t out_at;

static const char pairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

static void drain(void) {
  size_t p = 0;
  while (p < out_at) {
    ssize_t n = write(1, out + p, out_at - p);
    if (n <= 0) _exit(2);
    p += (size_t)n;
  }
  out_at = 0;
}

static int is_space(unsigned char b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

static void put_record(char c, int32_t v) {
  char t[16];
  char* e = t + sizeof t;
  char* p = e;
  uint32_t m = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  *--p = '\n';
  while (m >= 100) {
    p -= 2;
    memcpy(p, pairs + (size_t)(m % 100 * 2), 2);
    m /= 100;
  }
  if (m >= 10) {
    p -= 2;
    memcpy(p, pairs + (size_t)(m * 2), 2);
  } else {
    *--p = (char)('0' + m);
  }
  if (v < 0) *--p = '-';
  *--p = ' ';
  *--p = ' ';
  *--p = c;
  memcpy(out + out_at, p, 16);
  out_at += (size_t)(e - p);
  if (out_at >= SIZE) drain();
}

int main(void) {
  char c = ' ';
  int32_t v = 0;
  size_t have = 0;
  static const char header[] = "abc\na  10   0\n";
  memcpy(out, header, sizeof header - 1);
  out_at = sizeof header - 1;
  for (;;) {
    ssize_t n = read(0, in + have, SIZE - have);
    if (n < 0) return 2;
    int last = n == 0;
    have += (size_t)n;
    const char* p = in;
    const char* const e = in + have;
    const char* rec = p; /* start of the record not yet complete */
    for (;;) {
      while (p != e && is_space((unsigned char)*p)) p++;
      if (p == e) {
        rec = p; /* white space between records is not carried over */
        break;
      }
      const char ch = *p++;
      while (p != e && is_space((unsigned char)*p)) p++;
      if (p == e) break;
      int neg = 0;
      if (*p == '-' || *p == '+') neg = *p++ == '-';
      uint32_t m = 0;
      while (p != e && (unsigned)(*p - '0') <= 9)
        m = m * 10 + (uint32_t)(*p++ - '0');
      if (p == e && !last) break; /* the number may go on */
      c = ch;
      v = (int32_t)(neg ? 0u - m : m);
      put_record(c, v);
      rec = p;
    }
    if (last) break;
    have = (size_t)(e - rec);
    memmove(in, rec, have);
  }
  put_record(c, v);
  drain();
  return 0;
}
