/* The limit: the same echo as fast as we know how to write it, to show how
 * far rececho is from what the machine allows. Each record is found in a
 * window at its start by vector masks of white space and digits (32 bytes
 * with AVX2 when the processor has it, else 16 with SSSE3 or SSE2, asked
 * at run time), its number is parsed into an int and written back without
 * a branch on its digits, and input and output go through read and write
 * on 1 MiB buffers. A record that does not fit its window gets a new one
 * at its character; anything a window cannot settle (a record cut by a
 * refill or still too long, a plus sign, more than ten digits, a number
 * out of range, malformed input) goes byte at a time through a simple
 * state machine, which stops on malformed input after rececho's echo, with
 * status 1. LIMIT_PEER_ISA=none, sse2, ssse3 or avx2 caps the vector code
 * chosen, so that each path can be checked on one machine. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define X86 1
#endif

#define SIZE (1 << 20)
#define WINDOW 32
#define SLACK 64

/* SLACK bytes on both sides: the digits are loaded as the 16 bytes ending
 * at the last one, and the window may reach past the data it looks at. */
static char in_buf[SLACK + SIZE + SLACK] __attribute__((aligned(64)));
static char out_buf[SIZE + SLACK] __attribute__((aligned(64)));
static char* const in = in_buf + SLACK;
static char* o = out_buf;

/* The last record, for the echo at the end of the input. */
static unsigned char last_c = ' ';
static int32_t last_v = 0;

static char* flush(char* end) {
  const char* p = out_buf;
  while (p < end) {
    ssize_t n = write(1, p, (size_t)(end - p));
    if (n <= 0) _exit(2);
    p += n;
  }
  return out_buf;
}

static int is_space(unsigned char b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

static int is_digit(unsigned char b) { return (unsigned)(b - '0') <= 9; }

static void put(unsigned char c, int32_t v) {
  char t[12];
  char* p = t + sizeof t;
  uint32_t m = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    *--p = (char)('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  *o++ = (char)c;
  *o++ = ' ';
  *o++ = ' ';
  while (p != t + sizeof t) *o++ = *p++;
  *o++ = '\n';
  if (o >= out_buf + SIZE) o = flush(o);
}

/* The byte-at-a-time path: a record's state, kept across refills. */
enum { START, CHAR, SIGN, DIGITS };
static int state = START;
static unsigned char rec_c;
static int rec_neg;
static uint64_t rec_m;

static void fail(unsigned char c, int32_t v, const char* why) {
  put(c, v);
  flush(o);
  fprintf(stderr, "limit_peer: %s\n", why);
  exit(1);
}

static void finish(void) {
  if (rec_m > 0x7fffffffu + (uint64_t)rec_neg)
    fail(rec_c, rec_neg ? INT32_MIN : INT32_MAX, "number out of range");
  last_c = rec_c;
  last_v = (int32_t)(rec_neg ? 0u - (uint32_t)rec_m : (uint32_t)rec_m);
  put(last_c, last_v);
  state = START;
}

/* Steps from p until one record is done or the data ends at e. */
static const char* slow(const char* p, const char* e) {
  for (; p != e; ++p) {
    const unsigned char b = (unsigned char)*p;
    switch (state) {
      case START:
        if (!is_space(b)) {
          rec_c = b;
          state = CHAR;
        }
        continue;
      case CHAR:
        if (is_space(b)) continue;
        rec_neg = b == '-';
        rec_m = 0;
        state = SIGN;
        if (b == '-' || b == '+') continue;
        /* else b must be the first digit */
        /* fall through */
      case SIGN:
        if (!is_digit(b)) fail(rec_c, 0, "expected a number");
        state = DIGITS;
        /* fall through */
      default:
        if (!is_digit(b)) {
          finish();
          return p;
        }
        if (rec_m < 1ull << 32) rec_m = rec_m * 10 + (b - '0');
    }
  }
  return p;
}

#ifdef X86
/* Sets last_c and last_v from a complete, well-formed record at p. */
static void take_last(const char* p) {
  while (is_space((unsigned char)*p)) p++;
  last_c = (unsigned char)*p++;
  while (is_space((unsigned char)*p)) p++;
  const int neg = *p == '-';
  p += neg || *p == '+';
  uint32_t m = 0;
  while (is_digit((unsigned char)*p)) m = m * 10 + (uint32_t)(*p++ - '0');
  last_v = (int32_t)(neg ? 0u - m : m);
}

#define R4(x) x, x, x, x
#define R16(x) R4(x), R4(x), R4(x), R4(x)
/* White space has distinct low nibbles: the byte with b's low nibble in
 * this table equals b only when b is white space (a set high bit looks up
 * 0). */
#define SPACE_TABLE \
  0x20, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0

/* The tables and vector constants, together so that one base register
 * reaches them all. Not const, and not static, on purpose: the constants
 * it can see, GCC builds afresh in registers for every record. */
struct tables {
  char space[32];
  /* Plus 70, digits are the only bytes above 117 as signed; plus 114, '\t'
   * to '\r' are the only ones above 122. */
  char plus70[32], above117[32], plus114[16], above122[16], blank[16];
  char zero[16];
  /* Pairs of multipliers, for the sums of neighbours. */
  char ten_one[16];
  int16_t ten_one16[8], hundred_one[8], myriad_one[8];
  /* In the lanes of a four-digit group: the high multipliers that divide
   * four times the group by 1000, 100, 10 and 1 (a reciprocal, then the
   * lane's shift); ten; the digits' and line end's offsets. */
  uint16_t recip[8], shift[8];
  /* For a division by 10000 (in the low lane's 64-bit product) and the
   * remainder. */
  uint32_t by_myriad[4], myriad[4];
  int16_t ten[8];
  char text[16];
  /* 16 zero bytes then 0xff: loaded at +len, the mask of the last len. */
  unsigned char tail_mask[32];
  /* Loaded at +n, a shuffle that drops the first n bytes. */
  unsigned char drop[32];
  /* The two digits of 0 to 21, as the values 0-9. */
  uint16_t pair[22];
};
__attribute__((aligned(32))) struct tables lp_tables = {
    .space = {SPACE_TABLE, SPACE_TABLE},
    .plus70 = {R16(70), R16(70)},
    .above117 = {R16(117), R16(117)},
    .plus114 = {R16(114)},
    .above122 = {R16(122)},
    .blank = {R16(' ')},
    .zero = {R16('0')},
    .ten_one = {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1},
    .ten_one16 = {10, 1, 10, 1, 10, 1, 10, 1},
    .hundred_one = {100, 1, 100, 1, 100, 1, 100, 1},
    .myriad_one = {10000, 1, 10000, 1, 10000, 1, 10000, 1},
    .recip = {8389, 5243, 3277, 32768, 8389, 5243, 3277, 32768},
    .shift = {128, 2048, 32768, 32768, 128, 2048, 32768, 32768},
    .by_myriad = {0xd1b71759},
    .myriad = {10000},
    .ten = {R4(10), R4(10)},
    .text = {R4('0'), R4('0'), '0', '0', R4('\n'), '\n', '\n'},
    .tail_mask = {R16(0), R16(0xff)},
    .drop = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
             16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    .pair = {0x0000, 0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700,
             0x0800, 0x0900, 0x0001, 0x0101, 0x0201, 0x0301, 0x0401, 0x0501,
             0x0601, 0x0701, 0x0801, 0x0901, 0x0002, 0x0102},
};
#undef R4
#undef R16

#define K(name) (*(const __m128i*)lp_tables.name)
#define K32(name) (*(const __m256i*)lp_tables.name)

/* Masks of the white space and digits of the 32 bytes at p. */
__attribute__((target("avx2"))) static inline void classify_avx2(
    const char* p, uint32_t* space, uint32_t* digit) {
  const __m256i v = _mm256_loadu_si256((const __m256i*)p);
  *space = (uint32_t)_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_shuffle_epi8(K32(space), v), v));
  *digit = (uint32_t)_mm256_movemask_epi8(
      _mm256_cmpgt_epi8(_mm256_add_epi8(v, K32(plus70)), K32(above117)));
}

__attribute__((target("sse2"))) static inline uint32_t digits_sse2(__m128i v) {
  return (uint32_t)_mm_movemask_epi8(
      _mm_cmpgt_epi8(_mm_add_epi8(v, K(plus70)), K(above117)));
}

__attribute__((target("ssse3"))) static inline uint32_t space_ssse3(__m128i v) {
  return (uint32_t)_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_shuffle_epi8(K(space), v), v));
}

__attribute__((target("sse2"))) static inline uint32_t space_sse2(__m128i v) {
  return (uint32_t)_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(v, K(blank)),
                   _mm_cmpgt_epi8(_mm_add_epi8(v, K(plus114)), K(above122))));
}

/* With 16-byte vectors, only the first half of the window: the rest counts
 * as neither white space nor the end of a number, so that a record that
 * goes past the half takes the byte-at-a-time path or a new window. */
__attribute__((target("ssse3"))) static inline void classify_ssse3(
    const char* p, uint32_t* space, uint32_t* digit) {
  const __m128i v = _mm_loadu_si128((const __m128i*)p);
  *space = space_ssse3(v);
  *digit = digits_sse2(v) | 0xffff0000u;
}

__attribute__((target("sse2"))) static inline void classify_sse2(
    const char* p, uint32_t* space, uint32_t* digit) {
  const __m128i v = _mm_loadu_si128((const __m128i*)p);
  *space = space_sse2(v);
  *digit = digits_sse2(v) | 0xffff0000u;
}

/* The len (1 to 16) digits ending at e as digit values, right-aligned in
 * 16 bytes with zeros before them. */
__attribute__((target("sse2"))) static inline __m128i digit_values(
    const char* e, unsigned len) {
  const __m128i v = _mm_loadu_si128((const __m128i*)(e - 16));
  return _mm_and_si128(
      _mm_sub_epi8(v, K(zero)),
      _mm_loadu_si128((const __m128i*)(lp_tables.tail_mask + len)));
}

/* From eight values of 0-99 in 16 bits to the two halves of 16 digits:
 * the first eight digits' value in *hi, the last eight's returned. */
__attribute__((target("sse2"))) static inline uint32_t join_pairs(
    __m128i x, uint32_t* hi) {
  x = _mm_madd_epi16(x, K(hundred_one));
  x = _mm_packs_epi32(x, x);
  x = _mm_madd_epi16(x, K(myriad_one));
  *hi = (uint32_t)_mm_cvtsi128_si32(x);
  return (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(x, 1));
}

__attribute__((target("ssse3"))) static inline uint32_t parse_ssse3(
    const char* e, unsigned len, uint32_t* hi) {
  return join_pairs(_mm_maddubs_epi16(digit_values(e, len), K(ten_one)), hi);
}

__attribute__((target("sse2"))) static inline uint32_t parse_sse2(
    const char* e, unsigned len, uint32_t* hi) {
  const __m128i v = digit_values(e, len), z = _mm_setzero_si128();
  const __m128i x =
      _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, z), K(ten_one16)),
                      _mm_madd_epi16(_mm_unpackhi_epi8(v, z), K(ten_one16)));
  return join_pairs(x, hi);
}

/* m (at most 2^31) as ten ASCII digits with leading zeros, then six line
 * ends. Below 10^8 in two groups of four digits, each spread over four
 * 16-bit lanes, divided there by 1000, 100, 10 and 1, less ten times the
 * lane before; the top two digits from a table. */
__attribute__((target("sse2"))) static inline __m128i ten_digits(uint32_t m) {
  const uint32_t hi = m / 100000000;
  const __m128i lo = _mm_cvtsi32_si128((int)(m - hi * 100000000));
  const __m128i abcd = _mm_srli_epi64(_mm_mul_epu32(lo, K(by_myriad)), 45);
  const __m128i efgh = _mm_sub_epi32(lo, _mm_mul_epu32(abcd, K(myriad)));
  __m128i y = _mm_unpacklo_epi16(abcd, efgh);
  y = _mm_unpacklo_epi16(y, y);
  y = _mm_slli_epi16(_mm_unpacklo_epi32(y, y), 2);
  y = _mm_mulhi_epu16(_mm_mulhi_epu16(y, K(recip)), K(shift));
  y = _mm_sub_epi16(y, _mm_mullo_epi16(_mm_slli_epi64(y, 16), K(ten)));
  y = _mm_slli_si128(_mm_packus_epi16(y, _mm_setzero_si128()), 2);
  y = _mm_insert_epi16(y, lp_tables.pair[hi], 0);
  return _mm_add_epi8(y, K(text));
}

/* How many of the first nine digits are leading zeros. */
__attribute__((target("sse2"))) static inline unsigned zeros(__m128i d) {
  const uint32_t z = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(d, K(zero)));
  return (unsigned)__builtin_ctz(~z | 0x200);
}

/* Writes m's digits and a line end at out; returns their count. */
__attribute__((target("ssse3"))) static inline unsigned format_ssse3(
    uint32_t m, char* out) {
  const __m128i d = ten_digits(m);
  const unsigned z = zeros(d);
  _mm_storeu_si128(
      (__m128i*)out,
      _mm_shuffle_epi8(d,
                       _mm_loadu_si128((const __m128i*)(lp_tables.drop + z))));
  return 10 - z;
}

/* No shuffle: the leading zeros dropped by a store and a shifted load. */
__attribute__((target("sse2"))) static inline unsigned format_sse2(uint32_t m,
                                                                   char* out) {
  char t[32] __attribute__((aligned(16)));
  const __m128i d = ten_digits(m);
  const unsigned z = zeros(d);
  _mm_store_si128((__m128i*)t, d);
  _mm_store_si128((__m128i*)(t + 16), d);
  _mm_storeu_si128((__m128i*)out, _mm_loadu_si128((const __m128i*)(t + z)));
  return 10 - z;
}

enum { ISA_NONE, ISA_SSE2, ISA_SSSE3, ISA_AVX2 };

/* The records at p while a whole window lies before e; stops at the first
 * one the window cannot settle, or where less than a window is left. The
 * copies below, one per instruction set, fold isa away. */
static inline __attribute__((always_inline)) const char* fast(const char* p,
                                                              const char* e,
                                                              int isa) {
  const char* const lim = e - WINDOW;
  const char* last = NULL;
  char* out = o;
  while (p <= lim) {
    /* A record takes two bytes or more and writes 15 at most: so far, the
     * output has room, and the loop has no call, which lets its constants
     * stay in registers. */
    const size_t room = (size_t)(out_buf + SIZE - out) / 8;
    const char* const stop = (size_t)(lim - p) < room ? lim : p + room;
    for (; p <= stop;) {
      uint32_t space, digit;
      if (isa == ISA_AVX2)
        classify_avx2(p, &space, &digit);
      else if (isa == ISA_SSSE3)
        classify_ssse3(p, &space, &digit);
      else
        classify_sse2(p, &space, &digit);
      const uint32_t mark = ~space;
      const uint32_t after = mark & (mark - 1); /* past the character */
      const unsigned at = (unsigned)__builtin_ctz(mark | 1u << 31);
      /* Only white space, or the character at the window's end (with 16
       * bytes: all white space, the bits past them being set). */
      if (isa == ISA_AVX2 ? after == 0 : at == 16) {
        if (at == 0) goto done;
        p += at;
        continue;
      }
      const unsigned num = (unsigned)__builtin_ctz(after);
      const unsigned char c = (unsigned char)p[at];
      const unsigned neg = p[num] == '-';
      const unsigned start = num + neg;
      /* The digits from start on: the first set bit is the byte after
       * them, or the one put past the window's end. */
      const unsigned len =
          (unsigned)__builtin_ctz((~digit >> num >> neg) | 1u << 31);
      const char* const end = p + start + len;
      uint32_t hi;
      const uint32_t lo = isa == ISA_SSE2 ? parse_sse2(end, len, &hi)
                                          : parse_ssse3(end, len, &hi);
      const uint32_t m = hi * 100000000u + lo;
      /* None, too many, or not ended in the window; out of range, or -0
       * (as the slow path does, to keep the sign here plain). */
      if (len - 1 >= 10 || hi > 21 || m - neg > 0x7fffffffu) {
        if (at > 0) {
          p += at;
          continue;
        }
        goto done;
      }
      const uint32_t head = c | 0x2020u << 8 | (uint32_t)'-' << 24;
      memcpy(out, &head, 4);
      out += 3 + neg;
      out += 1 + (isa == ISA_SSE2 ? format_sse2(m, out) : format_ssse3(m, out));
      last = p;
      p = end;
    }
    if (out >= out_buf + (SIZE - 16 * 8)) out = flush(out);
  }
done:
  o = out;
  if (last) take_last(last);
  return p;
}

__attribute__((target("avx2,bmi,bmi2"))) static const char* fast_avx2(
    const char* p, const char* e) {
  return fast(p, e, ISA_AVX2);
}

__attribute__((target("ssse3"))) static const char* fast_ssse3(const char* p,
                                                               const char* e) {
  return fast(p, e, ISA_SSSE3);
}

__attribute__((target("sse2"))) static const char* fast_sse2(const char* p,
                                                             const char* e) {
  return fast(p, e, ISA_SSE2);
}

static int best_isa(void) {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2"))
    return ISA_AVX2;
  if (__builtin_cpu_supports("ssse3")) return ISA_SSSE3;
  if (__builtin_cpu_supports("sse2")) return ISA_SSE2;
  return ISA_NONE;
}
#endif

static const char* fast_none(const char* p, const char* e) {
  (void)e;
  return p;
}

int main(void) {
  const char* (*step)(const char*, const char*) = fast_none;
#ifdef X86
  static const char* const names[] = {"none", "sse2", "ssse3", "avx2"};
  int isa = best_isa();
  const char* cap = getenv("LIMIT_PEER_ISA");
  for (int k = 0; cap && k < isa; ++k)
    if (strcmp(cap, names[k]) == 0) isa = k;
  if (isa == ISA_AVX2) step = fast_avx2;
  if (isa == ISA_SSSE3) step = fast_ssse3;
  if (isa == ISA_SSE2) step = fast_sse2;
#endif
  memcpy(o, "abc\na  10   0\n", 14);
  o += 14;
  for (;;) {
    ssize_t n = read(0, in, SIZE);
    if (n < 0) {
      flush(o);
      perror("limit_peer: read");
      return 2;
    }
    if (n == 0) break;
    const char* p = in;
    const char* const e = in + n;
    while (p != e) {
      if (state == START) p = step(p, e);
      if (p != e) p = slow(p, e);
    }
  }
  if (state == CHAR) fail(rec_c, last_v, "input ended before a number");
  if (state == SIGN) fail(rec_c, 0, "expected a number");
  if (state == DIGITS) finish();
  put(last_c, last_v);
  flush(o);
  return 0;
}
