#ifndef RECECHO_RECORD_SCAN_H
#define RECECHO_RECORD_SCAN_H

#include <cstdint>

// A whole record in the bytes [p, e), read as the standard extraction of a
// character and then a decimal integer reads a good one in the classic
// locale: white space skipped before each, an optional sign, digits, and a
// byte after them that cannot continue the number. Gives the fields and
// where the record ends, or null, with the fields untouched, when the
// record is not all there or not good (no digits, out of range): that is
// for the standard extraction. No byte outside [p, e) is read.
const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i);

// The same, a byte at a time: for records near the end of the bytes, and
// held against scan_record by the tests.
const char* scan_record_bytewise(const char* p, const char* e, signed char& c,
                                 std::int32_t& i);

// The first byte in [p, e) that is not white space, or e: sixteen bytes a
// step with SSE2, eight elsewhere.
const char* skip_white_space(const char* p, const char* e);

// The eight-byte search, which the tests hold against the other.
const char* skip_white_space_by_word(const char* p, const char* e);

#endif
