#ifndef RECECHO_FUZZ_FUZZ_SUPPORT_H
#define RECECHO_FUZZ_FUZZ_SUPPORT_H

// What the fuzz targets on the program's own buffers share: the input read
// as a string of choices, the report of a difference, and ASan's view of
// an allocation's size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECECHO_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RECECHO_FUZZ_ASAN 1
#endif
#if defined(RECECHO_FUZZ_ASAN)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// gcc's runtime has them, but not its headers.
extern "C" {
int __sanitizer_get_ownership(const volatile void* p);               // NOLINT
std::size_t __sanitizer_get_allocated_size(const volatile void* p);  // NOLINT
}
#endif
#endif

namespace fuzz {

// The input, a byte at a time; zeros once it runs out, which pick the
// plain choices.
struct bytes_in {
  const std::uint8_t* p;
  std::size_t left;
  unsigned next() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  unsigned pick(unsigned n) { return next() % n; }
  // 0 to 127 from one byte, up to 8191 from two: long runs stay cheap to
  // write and to find.
  std::size_t run_length() {
    const unsigned a = next();
    if (a < 128) return a;
    return std::size_t{a - 128} * 64 + next() % 64;
  }
  // A buffer's size: 64 bytes to a few KiB (64 for zeros), tiny, small,
  // or one of the edges of a 16- or 32-byte vector and the program's own
  // size.
  std::size_t buffer_size() {
    static const std::size_t edges[] = {
        1, 2, 8, 31, 32, 33, 64, 4096, 65536, std::size_t{1} << 17};
    switch (pick(4)) {
      case 0:
        return 64 + std::size_t{next()} * 16;
      case 1:
        return 1 + pick(16);
      case 2:
        return 1 + pick(96);
      default:
        return edges[pick(sizeof edges / sizeof edges[0])];
    }
  }
};

// Whether p starts an allocation of exactly n bytes, so that ASan sees a
// byte read or written past them; true without ASan, which cannot tell.
inline bool allocation_of(const void* p, std::size_t n) {
#if defined(RECECHO_FUZZ_ASAN)
  return __sanitizer_get_ownership(p) != 0 &&
         __sanitizer_get_allocated_size(p) == n;
#else
  static_cast<void>(p);
  static_cast<void>(n);
  return true;
#endif
}

// Bytes as a C programmer writes them, so that a report shows them all.
inline std::string shown(const std::string& s) {
  std::string t;
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      t += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      t += hex;
    }
  }
  return t;
}

inline void check(const char* target, bool same, const std::string& what,
                  const std::string& a, const std::string& b) {
  if (!same) {
    std::fprintf(stderr,
                 "%s: record operators differ from the standard: %s\n"
                 "  record:   %s\n  standard: %s\n",
                 target, what.c_str(), shown(a).c_str(), shown(b).c_str());
    std::abort();
  }
}

// The classic-facet cache as the input picks it for a run: cold, so that
// the first record goes the standard way, or warm, so that the fast path
// is the first thing to touch a stream.
inline void set_cache(bool warm) {
  if (warm) {
    warm_classic_cache();
  } else {
    cool_classic_cache();
  }
}

// The record's text as the standard insertion writes it, with the cache
// left as it was: writing it warms the cache, which would hide a cold one.
inline std::string record_text(cls& r) {
  const bool cold = classic_cache.num_put.load() == nullptr;
  std::string s = text(r);
  if (cold) cool_classic_cache();
  return s;
}

inline const std::locale& locale_of(unsigned k) {
  switch (k % 5) {
    case 1:
      return grouped();
    case 2:
      return widening();
    case 3:
      return flipping();
    case 4: {
      // The classic locale's facets in a locale of its own name.
      static const std::locale copy(std::locale::classic(),
                                    new std::numpunct<char>);
      return copy;
    }
    default:
      return std::locale::classic();
  }
}

// Numbers whose text sits at the edges of the scan: digit counts, the
// range's ends and just past them, leading zeros and signs alone.
inline const char* number_text(unsigned k) {
  static const char* const numbers[] = {"0",
                                        "7",
                                        "-7",
                                        "+7",
                                        "42",
                                        "9999999",
                                        "99999999",
                                        "100000000",
                                        "999999999",
                                        "1000000000",
                                        "2147483647",
                                        "-2147483648",
                                        "2147483648",
                                        "-2147483649",
                                        "4294967296",
                                        "9999999999",
                                        "12345678901",
                                        "-0",
                                        "+0",
                                        "00000000002147483647",
                                        "-00000000002147483648",
                                        "000000000000",
                                        "+",
                                        "-",
                                        "--1",
                                        "+-1",
                                        "1x",
                                        "12345678",
                                        "-12345678",
                                        "123456789",
                                        "-1234567890",
                                        "0x10"};
  return numbers[k % (sizeof numbers / sizeof numbers[0])];
}

}  // namespace fuzz

#endif
