#ifndef RECECHO_RECORD_SCAN_H
#define RECECHO_RECORD_SCAN_H

#include <cstddef>
#include <cstdint>

#include "compiler.h"

// A whole record in the bytes [p, e), read as the standard extraction of a
// character and then a decimal integer reads a good one in the classic
// locale: white space skipped before each, an optional sign, digits, and a
// byte after them that cannot continue the number. Gives the fields and
// where the record ends, or null, with the fields untouched, when the
// record is not all there or not good (no digits, out of range): that is
// for the standard extraction. No byte outside [p, e) is read.
const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i);

// The way of scanning that scan_record takes, chosen once a run from what
// the processor has, and each way this build has: a window of 16 bytes
// with SSSE3 or with SSE2 (x86 only), and plain code. Each gives the same
// result as scan_record_bytewise on every input; the tests call each.
struct scan_variant {
  const char* name;
  // Whether this processor runs it.
  bool (*runs_here)();
  RECECHO_REGISTER_ARGS const char* (*scan)(const char* p, const char* e,
                                            signed char& c, std::int32_t& i);
  // Whether the first window at p settles the record, good or not, with no
  // byte-at-a-time step; always false for the plain code.
  bool (*settles)(const char* p, const char* e);
};
extern const scan_variant scan_variants[];  // the best first, plain last
extern const std::size_t scan_variant_count;
const scan_variant& scan_variant_in_use();

// The same, a byte at a time: for records near the end of the bytes, and
// held against scan_record by the tests.
const char* scan_record_bytewise(const char* p, const char* e, signed char& c,
                                 std::int32_t& i);

#endif
