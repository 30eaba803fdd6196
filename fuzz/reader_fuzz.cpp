// The record's reader on the program's own input buffer against the
// standard extraction of a character and then a 32-bit integer on a string
// stream of the same bytes. The input picks the text, built from short
// codes (a run of thousands of white-space bytes or digits takes two
// bytes), the buffer's size, the size of every read (one byte, the whole
// buffer, just short of it, a few bytes into a run or a number), the bytes
// a read leaves behind it in the buffer, where the source fails, the
// classic-facet cache warm or cold, and steps between the reads that change
// the streams' state, format, locale and tie. After every step the fields,
// the state bits, what was thrown and the position reached must agree; a
// read must land in an allocation of exactly the buffer's size, so that
// ASan sees a byte read past it. Now and then both streams are string
// streams, where the record's reader is the standard extraction itself.
// Any difference aborts.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cls.h"
#include "fuzz_support.h"
#include "input_buffer.h"

namespace {

using fuzz::bytes_in;

// One byte of what records are made of; other bytes come as bytes of
// their own.
char text_byte(unsigned b) {
  static const char alphabet[] = " 0123456789 +-_abz\n\t\r\v\f,x";
  return alphabet[b % (sizeof alphabet - 1)];
}

// The text and where each of its pieces starts.
struct text_plan {
  std::string text;
  std::vector<std::size_t> marks;

  void white_space(unsigned kind, std::size_t n) {
    static const char* const patterns[] = {" ",   "\t", "\n",          "\r\n",
                                           " \t", "\v", " \t\n\v\f\r", "\f "};
    const std::string p = patterns[kind % 8];
    for (std::size_t k = 0; k < n; ++k) text += p[k % p.size()];
  }
  void digits(unsigned kind, std::size_t n, bytes_in& in) {
    switch (kind % 6) {
      case 0:
        text.append(n, '0');
        break;
      case 1:
        text.append(n, '9');
        break;
      case 2:
        for (std::size_t k = 0; k < n; ++k)
          text += static_cast<char>('0' + k % 10);
        break;
      case 3:
        // Leading zeros before a number at an edge of the range.
        text.append(n, '0');
        text += fuzz::number_text(in.next());
        break;
      case 4:
        text += '1';
        text.append(n, '0');
        break;
      default:
        for (std::size_t k = 0; k < n; ++k) {
          text += static_cast<char>('0' + in.pick(10));
        }
        break;
    }
  }

  explicit text_plan(bytes_in& in) {
    const unsigned pieces = 1 + in.pick(32);
    for (unsigned k = 0; k < pieces && text.size() < 30000; ++k) {
      marks.push_back(text.size());
      const unsigned op = in.next();
      if (op < 128) {
        text += text_byte(op);
      } else if (op < 144) {
        text += static_cast<char>(in.next());
      } else if (op < 192) {
        white_space(op, in.run_length());
      } else if (op < 240) {
        digits(op, std::min<std::size_t>(in.run_length(), 4096), in);
      } else {
        // A record: a character, a separator, a number, a separator.
        text += static_cast<char>(33 + in.pick(94));
        white_space(op, 1 + (op & 1));
        text += fuzz::number_text(in.next());
        white_space(op >> 1, 1);
      }
    }
    marks.push_back(text.size());
  }
};

// The source under the input buffer. Each read takes the size its entry
// in the plan says, the entries in turn and again; it writes the bytes read
// and, when asked, a pattern after them where stale bytes would be, and
// leaves the rest of the buffer as the last reads left it. At fail_at it
// fails.
struct source_state {
  const text_plan* plan;
  std::vector<unsigned> sizes;
  std::size_t fail_at = std::string::npos;
  int scribble = -1;
  std::size_t buffer_size = 0;
  std::size_t at = 0;
  std::size_t reads = 0;

  std::size_t wanted(unsigned b, std::size_t n) const {
    switch (b >> 6) {
      case 0:
        return 1 + (b & 63);
      case 1:
        return n;
      case 2: {
        // A few bytes before or after where a piece of the text starts:
        // inside a white-space run, a number, or just at its edge.
        const std::size_t d = b & 31;
        const auto& m = plan->marks;
        const auto next = std::upper_bound(m.begin(), m.end(), at + d);
        const std::size_t mark = next == m.end() ? plan->text.size() : *next;
        const std::size_t to = (b & 32) != 0 ? mark + d : mark - d;
        return to > at ? to - at : 1;
      }
      default:
        return n > (b & 63) ? n - (b & 63) : 1;
    }
  }

  io_result read(char* p, std::size_t n) {
    if (reads++ == 0) {
      // The first read gets the whole buffer, the end of its allocation.
      fuzz::check("reader_fuzz", n == buffer_size && fuzz::allocation_of(p, n),
                  "the buffer is not an allocation of its own size",
                  std::to_string(n), std::to_string(buffer_size));
    }
    const std::size_t end = std::min(plan->text.size(), fail_at);
    if (at == fail_at) return {-1, EIO};
    std::size_t k = n;
    if (!sizes.empty()) k = wanted(sizes[(reads - 1) % sizes.size()], n);
    k = std::min({k, n, end - at});
    std::memcpy(p, plan->text.data() + at, k);
    if (scribble >= 0) {
      std::memset(p + k, scribble, std::min<std::size_t>(n - k, 48));
    }
    at += k;
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

enum class kind { own, string };

// One side: the stream, its buffer, and the record or its fields.
struct twin {
  bool use_record;
  std::unique_ptr<input_buffer> own;
  std::unique_ptr<std::istream> stream;
  std::istream* in = nullptr;
  std::ostringstream side;
  cls r{'q', 42};
  signed char c = 'q';
  std::int32_t i = 42;

  twin(bool record, source_state* from, const std::string& text, kind k)
      : use_record(record) {
    if (k == kind::own && record) {
      own = std::make_unique<input_buffer>(
          [from](char* p, std::size_t n) { return from->read(p, n); }, nullptr,
          from->buffer_size);
      stream = std::make_unique<std::istream>(own.get());
    } else {
      stream = std::make_unique<std::istringstream>(text);
    }
    in = stream.get();
    side << "prompt";
  }
  twin(const twin&) = delete;
  twin& operator=(const twin&) = delete;

  std::int64_t position() const {
    if (own) return own->position();
    return in->rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  }

  void read() {
    if (use_record) {
      *in >> r;
    } else {
      *in >> c >> i;
    }
  }
  std::string fields_now() {
    return use_record ? fuzz::record_text(r) : fields(c, i);
  }
  std::string probe() {
    return fields_now() + "|" + std::to_string(in->rdstate()) + " at " +
           std::to_string(position());
  }
};

void step(twin& t, unsigned op, unsigned arg) {
  std::istream& in = *t.in;
  using f = std::ios_base;
  switch (op) {
    case 6:
      in.peek();
      break;
    case 7:
      in.get();
      break;
    case 8: {
      // eofbit alone, as after a number at the end, is the state that
      // looks most like a good one.
      static const f::iostate states[] = {f::goodbit, f::eofbit, f::failbit,
                                          f::badbit, f::eofbit | f::failbit};
      in.clear(states[arg % 5]);
      break;
    }
    case 9:
      if (arg & 1) in.unsetf(f::skipws);
      if (arg & 2) in.setf(f::skipws);
      if (arg & 4) in.setf(f::hex, f::basefield);
      if (arg & 8) in.setf(f::oct, f::basefield);
      if (arg & 16) in.unsetf(f::basefield);
      if (arg & 32) in.setf(f::dec, f::basefield);
      break;
    case 10:
      in.width(arg % 9);
      break;
    case 11:
      in.exceptions(
          static_cast<f::iostate>(((arg & 1) ? f::failbit : f::goodbit) |
                                  ((arg & 2) ? f::badbit : f::goodbit) |
                                  ((arg & 4) ? f::eofbit : f::goodbit)));
      break;
    case 12:
      if (arg & 1) {
        static_cast<std::ios_base&>(in).imbue(fuzz::locale_of(arg >> 1));
      } else {
        in.imbue(fuzz::locale_of(arg >> 1));
      }
      break;
    case 13:
      in.tie((arg & 1) ? &t.side : nullptr);
      break;
    case 14:
      // The cache is the process's: set once per step, for both sides,
      // by the caller.
      break;
    case 15:
      if (arg < 128) {
        t.r = cls(static_cast<signed char>(arg),
                  static_cast<std::int32_t>(arg) - 64);
        t.c = static_cast<signed char>(arg);
        t.i = static_cast<std::int32_t>(arg) - 64;
      } else {
        in.ignore(arg & 63);
      }
      break;
    default:
      t.read();
      break;
  }
}

// What a step threw, "" if nothing.
std::string caught(twin& t, unsigned op, unsigned arg) {
  return attempt([&] { step(t, op, arg); });
}

void compare(twin& a, twin& b, const std::string& what, const std::string& ta,
             const std::string& tb) {
  fuzz::check("reader_fuzz", ta == tb, what + ": thrown", ta, tb);
  const std::string pa = a.probe();
  const std::string pb = b.probe();
  fuzz::check("reader_fuzz", pa == pb, what, pa, pb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  bytes_in in{data, size};
  const kind k = in.pick(16) == 15 ? kind::string : kind::own;
  const bool warm = in.pick(2) == 0;
  source_state source;
  source.buffer_size = in.buffer_size();
  if (in.pick(4) == 3) {
    static const char patterns[] = "7 0\t-+x\n";
    source.scribble = static_cast<unsigned char>(patterns[in.pick(8)]);
  }
  const bool fails = in.pick(8) == 7;
  const unsigned fail_point = in.next() | in.next() << 8;
  const unsigned not_good = in.pick(4);
  const unsigned reads = in.pick(16);
  for (unsigned n = 0; n < reads; ++n) source.sizes.push_back(in.next());
  const text_plan plan(in);
  source.plan = &plan;
  if (fails) source.fail_at = fail_point % (plan.text.size() + 1);
  // The standard side reads what the source hands out before it fails.
  const std::string seen = plan.text.substr(0, source.fail_at);

  fuzz::set_cache(warm);
  twin a(true, &source, seen, k);
  twin b(false, nullptr, seen, k);
  compare(a, b, "set-up", "", "");
  int n = 0;
  for (; n < 64 && in.left != 0; ++n) {
    const unsigned op = in.pick(16);
    const unsigned arg = in.next();
    if (op == 14) fuzz::set_cache((arg & 1) != 0);
    const std::string ta = caught(a, op, arg);
    const std::string tb = caught(b, op, arg);
    compare(a, b,
            "step " + std::to_string(n) + " (op " + std::to_string(op) + ", " +
                std::to_string(arg) + ")",
            ta, tb);
  }
  // Then the rest of the text, record by record, as the program reads it;
  // when the input says so, each record is tried first on a stream with
  // eofbit, failbit or badbit alone, the bytes there to be read.
  a.in->clear();
  b.in->clear();
  for (std::size_t left = seen.size() + 2; left != 0; --left, ++n) {
    if (not_good != 0) {
      const std::string ta = caught(a, 8, not_good) + caught(a, 0, 0);
      const std::string tb = caught(b, 8, not_good) + caught(b, 0, 0);
      compare(a, b, "read " + std::to_string(n) + " when not good", ta, tb);
      a.in->clear();
      b.in->clear();
    }
    const std::string ta = caught(a, 0, 0);
    const std::string tb = caught(b, 0, 0);
    compare(a, b, "read " + std::to_string(n), ta, tb);
    if (!*a.in) break;
  }
  return 0;
}
