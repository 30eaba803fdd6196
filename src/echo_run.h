#ifndef RECECHO_ECHO_RUN_H
#define RECECHO_ECHO_RUN_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <istream>

#include "attributes.h"
#include "echo.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "plain_stream.h"
#include "record_scan.h"
#include "record_scan_steps.h"
#include "text_form.h"

// A run of records, each read and written as the record's operators and
// the line end would on their fast paths, with the streams' set-up looked
// at once for the run instead of once for each record. Between two records
// of a run the program calls nothing of its caller's: no refill, no flush,
// no locale, so nothing can change what was looked at.

// For the tests: runs switched off, so that every record goes through the
// operators; and a call before each record of a run (before II is
// tested), which may set II, or end the run there by giving false, and
// must change nothing else. The call is looked for once a run, and a run
// that makes it is kept out of the usual one's way.
struct echo_run_hooks {
  bool off;
  bool (*before_record)();
};
inline echo_run_hooks echo_run_test{};

// Room a record's line needs at most: the text and the line end.
constexpr int line_reach = text_reach + 1;

// A record scan that gives the record's parts, as its text takes them.
using parts_scan = const char*(const char* p, const char* e, record_parts& r);

// The scan chosen for the run, as parts: for the loop in portable code.
inline const char* scan_record_parts(const char* p, const char* e,
                                     record_parts& r) {
  signed char c;
  std::int32_t i;
  const char* const end = scan_record(p, e, c, i);
  if (end != nullptr) r = record_scan_steps::parts_of(c, i);
  return end;
}

namespace echo_run_detail {

template <bool Hooked, parts_scan Scan>
RECECHO_ALWAYS_INLINE inline bool take(std::istream& in, input_buffer& buf,
                                       std::ios& out, output_buffer& own,
                                       cls& ss) {
  const char* p = buf.next();
  const char* const e = buf.end();
  char* const first = own.next();
  char* q = first;
  char* const limit = first + own.room();
  if (limit - q < line_reach) return II != 0;
  // The last place a line may start, for one comparison a record.
  char* const last = limit - line_reach;
  const auto next_record = [&] {
    if constexpr (Hooked) {
      if (!echo_run_test.before_record()) return false;
    }
    return II == 0 && q <= last;
  };
  if (!next_record()) return II != 0;
  record_parts r;
  const char* end = Scan(p, e, r);
  if (end == nullptr) return false;
  // As the integer's insertion asks for it: the first call fixes it, from
  // the locale of the run's start, as of the record's.
  out.fill();
  const char* record = p;  // where the last record taken starts
  const auto write_line = [&] {
    assert(p < end && end <= e);
    record = p;
    p = end;
    char* const text = text_end(r.c, r.negative, r.magnitude, q);
    assert(text - q <= text_reach && text < limit);
    *text = '\n';
    q = text + 1;
  };
  // The same loop in two shapes, as each machine's build runs it in fewer
  // instructions and less time: gcc lays them out differently.
  if constexpr (sizeof(void*) >= 8) {
    for (;;) {
      write_line();
      if (!next_record()) break;
      end = Scan(p, e, r);
      if (end == nullptr) break;
    }
  } else {
    do {
      write_line();
    } while (next_record() && (end = Scan(p, e, r)) != nullptr);
  }
  own.produce(static_cast<int>(q - first));
  // The last record read again by the record's reader, which sets ss as
  // the program sets a record everywhere (it never assigns one): its fast
  // path takes the same bytes, whole and good, to the same end.
  buf.move_to(record);
  in >> ss;
  assert(buf.next() == p);
  return II != 0;
}

template <parts_scan Scan>
RECECHO_COLD bool take_hooked(std::istream& in, input_buffer& buf,
                              std::ios& out, output_buffer& own, cls& ss) {
  return take<true, Scan>(in, buf, out, own, ss);
}

}  // namespace echo_run_detail

// Takes the records at buf's next bytes while each is whole and good
// there, its line fits in own's room and II is 0, as many as the loop
// would take record by record (in >> ss; out << ss; out << '\n'), with the
// same bytes, states, ss and buffer positions; takes none unless in reads
// from buf and both streams are set up for the operators' fast paths. own
// is out's buffer where the loop writes line ends in place, else null.
// Gives whether II stopped it. Scan is the record scan, given by the loop
// built for its instruction set, so that it is not looked up for each
// record, and giving the number's sign and magnitude, which the text
// takes, with no signed number between. buf is not marked: the loop marks it
// before any record it reads after the run, and only a failed read looks.
template <parts_scan Scan>
RECECHO_ALWAYS_INLINE inline bool echo_run(std::istream& in, input_buffer& buf,
                                           std::ios& out, output_buffer* own,
                                           cls& ss) {
  if (own == nullptr || echo_run_test.off || in.rdbuf() != &buf ||
      out.rdbuf() != own || !plain_input(in) || !plain_decimal(out)) {
    return false;
  }
  const bool stopped =
      RECECHO_UNLIKELY(echo_run_test.before_record != nullptr)
          ? echo_run_detail::take_hooked<Scan>(in, buf, out, *own, ss)
          : echo_run_detail::take<false, Scan>(in, buf, out, *own, ss);
  assert(in.rdstate() == std::ios_base::goodbit &&
         out.rdstate() == std::ios_base::goodbit);
  return stopped;
}

#endif
