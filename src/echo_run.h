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
#include "line_writer.h"
#include "output_buffer.h"
#include "plain_stream.h"
#include "record_format.h"
#include "record_scan.h"

// A run of records, each read as the record's reader would on its fast
// path and written through the line writer that the record's insertion
// and the loop's line end write through, with the streams' set-up looked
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

// A run's scan and line writer: Lines::take(p, e, q, limit) takes the
// record at p, and where it is good writes its line at q, which must have
// Lines::room bytes before limit, and moves q past it; it gives where the
// record ends, or null with q where it was. Lines::room covers the widest
// store the line takes, which may reach past the line's end.

// In portable code: the scan chosen for the run, then the line from the
// record's number.
struct portable_lines {
  static constexpr int room = line_writer::line_room;
  static const char* take(const char* p, const char* e, char*& q,
                          const char* limit) {
    signed char c;
    std::int32_t i;
    const char* const end = scan_record(p, e, c, i);
    if (end != nullptr) {
      q = line_writer::line(q, limit, c, i < 0,
                            record_format_detail::magnitude(i));
    }
    return end;
  }
};

namespace echo_run_detail {

template <bool Hooked, class Lines>
RECECHO_ALWAYS_INLINE inline bool echo_records(std::istream& in,
                                               input_buffer& buf, std::ios& out,
                                               output_buffer& own, cls& ss) {
  const char* p = buf.next();
  const char* const e = buf.end();
  char* const first = own.next();
  char* q = first;
  char* const limit = first + own.room();
  if (limit - q < Lines::room) return II != 0;
  // The last place a line may start, for one comparison a record.
  char* const last = limit - Lines::room;
  const auto next_record = [&] {
    if constexpr (Hooked) {
      if (!echo_run_test.before_record()) return false;
    }
    return II == 0 && q <= last;
  };
  if (!next_record()) return II != 0;
  const auto take_line = [&] {
    assert(q <= last);
    [[maybe_unused]] const char* const line = q;
    const char* const after = Lines::take(p, e, q, limit);
    assert(after == nullptr ? q == line : q - line <= line_writer::line_room);
    return after;
  };
  const char* end = take_line();
  if (end == nullptr) return false;
  // As the integer's insertion asks for it: the first call fixes it, from
  // the locale of the run's start, as of the record's.
  out.fill();
  const char* record = p;  // where the last record taken starts
  const auto took = [&] {
    assert(p < end && end <= e);
    record = p;
    p = end;
  };
  // The same loop in two shapes, as each machine's build runs it in fewer
  // instructions and less time: gcc lays them out differently.
  if constexpr (sizeof(void*) >= 8) {
    for (;;) {
      took();
      if (!next_record()) break;
      end = take_line();
      if (end == nullptr) break;
    }
  } else {
    do {
      took();
    } while (next_record() && (end = take_line()) != nullptr);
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

template <class Lines>
RECECHO_COLD bool echo_records_hooked(std::istream& in, input_buffer& buf,
                                      std::ios& out, output_buffer& own,
                                      cls& ss) {
  return echo_records<true, Lines>(in, buf, out, own, ss);
}

}  // namespace echo_run_detail

// Takes the records at buf's next bytes while each is whole and good
// there, its line fits in own's room and II is 0, as many as the loop
// would take record by record (in >> ss; out << ss; out << '\n'), with the
// same bytes, states, ss and buffer positions; takes none unless in reads
// from buf and both streams are set up for the operators' fast paths. own
// is out's buffer where the loop writes line ends in place, else null.
// Gives whether II stopped it. Lines is the scan and line writer, given by
// the loop built for its instruction set, so that it is not looked up for
// each record. buf is not marked: the loop marks it before any record it
// reads after the run, and only a failed read looks.
template <class Lines>
RECECHO_ALWAYS_INLINE inline bool echo_run(std::istream& in, input_buffer& buf,
                                           std::ios& out, output_buffer* own,
                                           cls& ss) {
  if (own == nullptr || echo_run_test.off || in.rdbuf() != &buf ||
      out.rdbuf() != own || !plain_record_input(in) ||
      !plain_record_output(out)) {
    return false;
  }
  const bool stopped =
      RECECHO_UNLIKELY(echo_run_test.before_record != nullptr)
          ? echo_run_detail::echo_records_hooked<Lines>(in, buf, out, *own, ss)
          : echo_run_detail::echo_records<false, Lines>(in, buf, out, *own, ss);
  assert(in.rdstate() == std::ios_base::goodbit &&
         out.rdstate() == std::ios_base::goodbit);
  return stopped;
}

#endif
