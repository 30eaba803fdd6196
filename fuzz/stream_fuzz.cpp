// The record's reader and writer against the standard operators on
// streams set up from the input: the buffer (a string, a user's buffer
// with its refill size, room and fault point, or the program's own input
// and output buffers over memory), the bytes already in it, the format,
// exceptions, ties and locales of each stream, then a few steps (reads,
// writes, imbue, copyfmt, init, seeks). The record's operators run on one
// set of streams, the standard ones on an identical twin; after every step
// the fields, states, what was thrown, positions, every byte of the
// buffers and the calls a user's buffer logged must agree. Any difference
// aborts.
#include <cstdint>
#include <cstdlib>
#include <ios>
#include <istream>
#include <locale>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string>

#include "cls.h"
#include "fuzz_support.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "test_support.h"

namespace {

using fuzz::bytes_in;

// Bytes of record text: mostly from an alphabet of what records are made
// of, now and then any byte.
char text_byte(unsigned b) {
  static const char alphabet[] = " 0123456789 +-_abcdez\n\t,x.";
  if (b < 220) return alphabet[b % (sizeof alphabet - 1)];
  return static_cast<char>(b);
}

std::string text_from(bytes_in& in, std::size_t most) {
  const std::size_t n = in.pick(static_cast<unsigned>(most + 1));
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += text_byte(in.next());
  return s;
}

// The locales this target picks among, as its corpus was made with them.
const std::locale& locale_of(unsigned k) {
  switch (k % 4) {
    case 1:
      return grouped();
    case 2:
      return widening();
    case 3:
      return flipping();
    default:
      return std::locale::classic();
  }
}

const int user_slot = std::ios_base::xalloc();

enum class kind { string, user, own };

// One stream's format, exceptions and locale, read from the input.
struct stream_setup {
  unsigned flags;
  unsigned width;
  unsigned fill;
  unsigned exceptions;
  unsigned locale;

  explicit stream_setup(bytes_in& in)
      : flags(in.next()),
        width(in.pick(4) == 3 ? in.pick(9) : 0),
        fill(in.pick(4)),
        exceptions(in.pick(8)),
        locale(in.pick(5) == 4 ? in.pick(4) : 0) {}

  void apply(std::ios& s) const {
    using f = std::ios_base;
    if (flags & 1) s.unsetf(f::skipws);
    if (flags & 2) s.setf(f::hex, f::basefield);
    if (flags & 4) s.setf(f::oct, f::basefield);
    if (flags & 8) s.setf(f::showpos);
    if (flags & 16) s.setf(f::unitbuf);
    if (flags & 32) s.setf(f::left, f::adjustfield);
    if (flags & 64) s.setf(f::internal, f::adjustfield);
    if (flags & 128) s.setf(f::uppercase | f::showbase);
    s.width(width);
    if (fill == 1) s.fill('*');
    if (fill == 2) s.fill('\xff');
    if (locale != 0) s.imbue(locale_of(locale));
    s.exceptions(
        static_cast<f::iostate>(((exceptions & 1) ? f::failbit : f::goodbit) |
                                ((exceptions & 2) ? f::badbit : f::goodbit) |
                                ((exceptions & 4) ? f::eofbit : f::goodbit)));
  }
};

// Everything the streams are made from, read once and used for both twins.
struct setup {
  kind buffer;
  std::string text;
  unsigned refill, room, fault_at, throws, mode;
  unsigned in_size, out_size, out_limit, own_tie;
  unsigned tie;  // 0 none, 1 input tied to output, 2 and 3 to a side sink
  unsigned side_limit;
  std::string already;  // written before the steps
  unsigned seek;
  stream_setup in_format, out_format;

  explicit setup(bytes_in& in)
      : buffer(static_cast<kind>(in.pick(3))),
        text(text_from(in, 40)),
        refill(1 + in.pick(16)),
        room(in.pick(41)),
        fault_at(in.pick(4) == 3 ? in.pick(64) : 1000),
        throws(in.pick(2)),
        mode(in.pick(4)),
        in_size(1 + in.pick(64)),
        out_size(1 + in.pick(64)),
        out_limit(in.pick(4) == 3 ? in.pick(64) : 100000),
        own_tie(in.pick(2)),
        tie(in.pick(6) < 4 ? 0 : 1 + in.pick(3)),
        side_limit(in.pick(4)),
        already(text_from(in, 60)),
        seek(in.pick(48)),
        in_format(in),
        out_format(in) {
    // With unitbuf, libstdc++ syncs in the sentry's destructor, where a
    // throw (from the buffer, or for any state the sync leaves) ends the
    // program.
    if (out_format.flags & 16) {
      throws = 0;
      out_format.exceptions = 0;
    }
  }
};

// One side: the streams, their buffers and the record or its fields.
struct twin {
  bool use_record;
  std::unique_ptr<std::stringbuf> string;
  std::unique_ptr<user_buffer> user;
  memory_sink sink;
  std::unique_ptr<output_buffer> own_out;
  std::unique_ptr<input_buffer> own_in;
  std::unique_ptr<limited_sink> side;
  std::unique_ptr<std::ostream> side_stream;
  std::unique_ptr<std::ostream> out;
  std::unique_ptr<std::istream> in;
  cls r{'q', 42};
  signed char c = 'q';
  std::int32_t i = 42;
  // Whether the input stream (0) and the output stream (1) have an iword
  // of the user's: libc++'s init() does not free that storage, so a stream
  // that has one is not made to init() again.
  bool has_iword[2] = {false, false};

  twin(const setup& k, bool record) : use_record(record) {
    std::streambuf* ib = nullptr;
    std::streambuf* ob = nullptr;
    switch (k.buffer) {
      case kind::string: {
        auto m = std::ios_base::in | std::ios_base::out;
        if (k.mode & 1) m |= std::ios_base::ate;
        string = std::make_unique<std::stringbuf>(k.text, m);
        ib = ob = string.get();
        break;
      }
      case kind::user: {
        user_buffer::config u;
        u.input = k.text;
        u.refill = k.refill;
        u.room = k.room;
        u.fault_at = k.fault_at;
        u.throws = k.throws != 0;
        user = std::make_unique<user_buffer>(u);
        ib = ob = user.get();
        break;
      }
      case kind::own:
        sink.limit = k.out_limit;
        own_out = std::make_unique<output_buffer>(sink, k.out_size);
        ob = own_out.get();
        break;
    }
    out = std::make_unique<std::ostream>(ob);
    if (k.buffer == kind::own) {
      own_in = std::make_unique<input_buffer>(memory_source(k.text, k.refill),
                                              k.own_tie ? out.get() : nullptr,
                                              k.in_size);
      ib = own_in.get();
    }
    in = std::make_unique<std::istream>(ib);
    if (k.tie != 0) {
      side = std::make_unique<limited_sink>(k.side_limit * 3);
      side_stream = std::make_unique<std::ostream>(side.get());
      *side_stream << "prompt";
    }
    if (k.tie == 1) in->tie(out.get());
    if (k.tie == 2) in->tie(side_stream.get());
    if (k.tie == 3) out->tie(side_stream.get());
    // Bytes already in the put area, and where writing starts.
    out->write(k.already.data(),
               static_cast<std::streamsize>(k.already.size()));
    if (k.buffer == kind::string && (k.mode & 2)) {
      out->seekp(static_cast<std::streamoff>(k.seek % (k.text.size() + 1)));
    }
    out->clear();
    k.in_format.apply(*in);
    k.out_format.apply(*out);
  }
  twin(const twin&) = delete;
  twin& operator=(const twin&) = delete;
  ~twin() {
    // The output buffer drains into the sink as it goes: nothing to check.
    in.reset();
    out.reset();
  }

  std::ios& stream(unsigned which) const {
    if (which & 1) return *out;
    return *in;
  }

  void read() {
    if (use_record) {
      *in >> r;
    } else {
      *in >> c >> i;
    }
  }
  void write() {
    if (use_record) {
      *out << r;
    } else {
      *out << c << "  " << i;
    }
  }
  // The same standard insertion on both: what it finds in the buffer after
  // the record's text must be what the standard left.
  void line_end() const { *out << '\n'; }
  void set_fields(signed char nc, std::int32_t ni) {
    r = cls(nc, ni);
    c = nc;
    i = ni;
  }

  std::string fields_now() { return use_record ? text(r) : fields(c, i); }

  // Everything the two sides are compared by, but what a step threw.
  std::string probe() {
    std::string s = fields_now() + "|";
    for (unsigned k = 0; k < 2; ++k) {
      std::ios* st = &stream(k);
      s += std::to_string(st->rdstate()) + " " +
           std::to_string(st->exceptions()) + " " +
           std::to_string(st->flags()) + " " + std::to_string(st->width()) +
           " " + std::to_string(st->precision()) + " " +
           std::to_string(st->tie() != nullptr) + " " +
           (has_iword[k] ? std::to_string(st->iword(user_slot)) : "-") + " " +
           std::to_string(st->getloc() == std::locale::classic()) + " " +
           std::to_string(st->getloc() == grouped()) + "|";
    }
    if (string) {
      s += string->str() + "|";
      s += std::to_string(
               string->pubseekoff(0, std::ios_base::cur, std::ios_base::in)) +
           " " +
           std::to_string(
               string->pubseekoff(0, std::ios_base::cur, std::ios_base::out)) +
           "|";
    }
    if (user) s += user->probe() + "|";
    if (own_out) {
      s += *sink.text + " " + std::to_string(own_out->error()) + " " +
           areas::put_area(*own_out) + "|";
      s += areas::get_area(*own_in) + " " + std::to_string(own_in->position()) +
           " " + std::to_string(own_in->history().line(own_in->next())) + "|";
    }
    if (side) s += side->text + " " + std::to_string(side->syncs) + "|";
    return s;
  }
};

void step(twin& t, unsigned op, unsigned arg) {
  std::ios& s = t.stream(arg);
  switch (op) {
    case 0:
    case 1:
    case 2:
      t.read();
      break;
    case 3:
    case 4:
      t.write();
      break;
    case 5:
      t.line_end();
      break;
    case 6:
      s.imbue(locale_of(arg >> 1));
      break;
    case 7:
      static_cast<std::ios_base&>(s).imbue(locale_of(arg >> 1));
      break;
    case 8:
      copy_locale(s, locale_of(arg >> 1));
      break;
    case 9: {
      if (t.has_iword[arg & 1]) break;
      const global_locale g(locale_of(arg >> 1));
      reopen::init_again(s);
      break;
    }
    case 10:
      if (arg & 1) {
        t.out->seekp(static_cast<std::streamoff>(arg >> 1));
      } else {
        t.in->seekg(static_cast<std::streamoff>(arg >> 1));
      }
      break;
    case 11:
      s.clear();
      break;
    case 12:
      s.width(arg >> 5);
      if (arg & 2) s.fill('*');
      if (arg & 4) s.setf(std::ios_base::hex, std::ios_base::basefield);
      if (arg & 8) s.setf(std::ios_base::dec, std::ios_base::basefield);
      if (arg & 16) s.unsetf(std::ios_base::skipws | std::ios_base::showpos);
      break;
    case 13:
      t.out->width(6);
      *t.out << 'x';
      break;
    case 14:
      t.out->flush();
      break;
    case 15: {
      static const std::int32_t numbers[] = {
          0, 7, -7, 1234567, INT32_MAX, INT32_MIN, -100000000, 1000000000};
      t.set_fields(static_cast<signed char>(text_byte(arg)), numbers[arg % 8]);
      break;
    }
    default:
      t.has_iword[arg & 1] = true;
      s.iword(user_slot) = static_cast<long>(arg) - 128;
      break;
  }
}

// What a step threw, "" if nothing.
std::string caught(twin& t, unsigned op, unsigned arg) {
  return attempt([&] { step(t, op, arg); });
}

void check(bool same, const std::string& what, const std::string& a,
           const std::string& b) {
  fuzz::check("stream_fuzz", same, what, a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  bytes_in in{data, size};
  const setup k(in);
  twin a(k, true);
  twin b(k, false);
  check(a.probe() == b.probe(), "set-up", a.probe(), b.probe());
  for (int n = 0; n < 24 && in.left != 0; ++n) {
    const unsigned op = in.pick(17);
    const unsigned arg = in.next();
    const std::string ta = caught(a, op, arg);
    const std::string tb = caught(b, op, arg);
    const std::string what = "step " + std::to_string(n) + " (op " +
                             std::to_string(op) + ", " + std::to_string(arg) +
                             ")";
    check(ta == tb, what + ": thrown", ta, tb);
    const std::string pa = a.probe();
    const std::string pb = b.probe();
    check(pa == pb, what, pa, pb);
  }
  return 0;
}
