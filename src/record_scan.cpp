#include "record_scan.h"

#include <cassert>

#include "attributes.h"
#include "decimal.h"
#include "kernels.h"
#include "record_scan_steps.h"
#include "space_search.h"
#include "word.h"

using namespace record_scan_steps;

const char* scan_record_bytewise(const char* p, const char* e, signed char& c,
                                 std::int32_t& i) {
  assert(p <= e);
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const char ch = *p++;
  while (p != e && space_at(p)) ++p;
  if (p == e) return nullptr;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (e - p < 11) return nullptr;
  return digits_bytewise(p, e, ch, negative, c, i);
}

// White space by table, the common one or two bytes with no branch; digits
// eight at a time by masks. The record must leave 32 bytes from its start
// (after any long run of white space); otherwise it goes byte by byte.
const char* scan_record_portable(const char* p, const char* e, signed char& c,
                                 std::int32_t& i) {
  assert(p <= e);
  const char* const start = p;
  using namespace word;
  using decimal::number;
  if (e - start < 32) return scan_record_bytewise(start, e, c, i);
  p += static_cast<int>(space_at(p));
  p += static_cast<int>(space_at(p));
  if (space_at(p)) {
    p = skip_white_space(p, e);
    if (e - p < 32) return scan_record_bytewise(p, e, c, i);
  }
  // Two bytes of white space at most since the 32, or a long run and the
  // 32 checked again: the character, two more and the sign lie within.
  assert(e - p >= 30);
  const char ch = *p++;
  p += static_cast<int>(space_at(p));
  p += static_cast<int>(space_at(p));
  if (space_at(p)) return scan_record_bytewise(start, e, c, i);
  const auto lead = static_cast<unsigned char>(*p);
  const bool negative = lead == '-';
  p += static_cast<int>(negative | (lead == '+'));
  // At most 6 bytes taken since the 32: the number has 11 ahead of it.
  assert(e - p >= 11);
  if (sizeof(void*) < 8) {
    // 64-bit words cost more than they save on a 32-bit machine.
    return digits_bytewise(p, e, ch, negative, c, i);
  }
  const u64 w = load(p);
  const u64 other = ~digits(w) & high;
  const u64 values = w - ones * '0';  // no borrow out of a digit
  if (other != 0) {
    const int n = first(other);
    if (n == 0) return nullptr;
    // The digits' values moved up to the top: the bytes shifted in are the
    // eight-digit number's leading zeros.
    set_fields(ch, negative, number(values << (64 - 8 * n)), c, i);
    return p + n;
  }
  std::uint64_t mag = number(values);
  p += 8;
  assert(e - p >= 3);  // two more digits at most, and the byte after them
  p = last_digits<2>(p, mag, negative);
  if (p == nullptr) return nullptr;
  set_fields(ch, negative, static_cast<std::uint32_t>(mag), c, i);
  return p;
}

namespace {

// The scan chosen for the run, through its kernel set's pointer: out of the way
// of a caller that takes the scan for SSSE3 inline, whose registers on a
// 32-bit machine would otherwise be laid out for the call.
RECECHO_NOINLINE RECECHO_REGISTER_ARGS const char* scan_chosen(
    const char* p, const char* e, signed char& c, std::int32_t& i) {
  return chosen<&kernels::scan>::call(p, e, c, i);
}

}  // namespace

const char* scan_record(const char* p, const char* e, signed char& c,
                        std::int32_t& i) {
#if RECECHO_X86_VECTORS
  // Called by name, so that a caller built for SSSE3 can take it inline.
  if (chosen<&kernels::scan>::pointer.load(std::memory_order_relaxed) ==
      scan_record_ssse3) {
    return scan_record_ssse3(p, e, c, i);
  }
#endif
  return into_locals(
      [p, e](signed char& ch, std::int32_t& number) {
        return scan_chosen(p, e, ch, number);
      },
      c, i);
}
