#ifndef RECECHO_RECORD_SCAN_H
#define RECECHO_RECORD_SCAN_H

#include <cstdint>

#include "processor.h"

// A whole record in the bytes [p, e), read as the standard extraction of a
// character and then a decimal integer reads a good one in the classic
// locale: white space skipped before each, an optional sign, digits, and a
// byte after them that cannot continue the number. Gives the fields and
// where the record ends, or null, with the fields untouched, when the
// record is not all there or not good (no digits, out of range): that is
// for the standard extraction. No byte outside [p, e) is read.
const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i);

// The kernels scan_record chooses from (kernels.h): a window of 16 bytes
// with SSSE3 or with SSE2 (x86 only), and eight bytes at a time in
// portable code. Each gives the same result as scan_record_bytewise on
// every input.
using record_scan = const char*(const char* p, const char* e, signed char& c,
                                std::int32_t& i);

record_scan scan_record_portable;
#if RECECHO_X86_VECTORS
record_scan scan_record_ssse3;
record_scan scan_record_sse2;
#endif

// The same, a byte at a time: the reference that the others are held to,
// and what they take for records near the end of the bytes.
record_scan scan_record_bytewise;

#endif
