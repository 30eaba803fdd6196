// The whole echo loop on in-memory streams, with short reads into a small
// buffer so that records cross refills: it must end, and what it wrote, why
// it stopped and what it said must match a plain model of the program,
// with runs of records taken and with every record on its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "echo.h"
#include "echo_run.h"
#include "output_buffer.h"

namespace {

// Runs cut every cut_every records (never for 0), as the input picks.
std::size_t cut_every = 0;
std::size_t run_calls = 0;
bool cut_runs() { return cut_every == 0 || ++run_calls % cut_every != 0; }

struct bytes {
  const char* p;
  std::size_t left;
  std::size_t most;  // bytes a read gives at most
  io_result operator()(char* to, std::size_t n) {
    const std::size_t k = n < left ? (n < most ? n : most) : left;
    std::memcpy(to, p, k);
    p += k;
    left -= k;
    return {static_cast<std::ptrdiff_t>(k), 0};
  }
};

bool space(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
bool digit(unsigned char b) { return b >= '0' && b <= '9'; }

// A byte as a C programmer writes it, by the model's own table: the
// escapes C names, printable ASCII as itself, any other byte in hex.
std::string quoted(int byte) {
  const auto b = static_cast<unsigned char>(byte);
  struct named_byte {
    unsigned char byte;
    const char* text;
  };
  static const named_byte named[] = {{'\0', R"('\0')"}, {'\t', R"('\t')"},
                                     {'\n', R"('\n')"}, {'\v', R"('\v')"},
                                     {'\f', R"('\f')"}, {'\r', R"('\r')"},
                                     {'\'', R"('\'')"}, {'\\', R"('\\')"}};
  for (const named_byte& e : named) {
    if (e.byte == b) return e.text;
  }
  if (b >= 0x20 && b <= 0x7e) return {'\'', static_cast<char>(b), '\''};
  static const char hex[] = "0123456789abcdef";
  return std::string(R"('\x)") + hex[b >> 4] + hex[b & 15] + "'";
}

// What the program must write and say for the input s, byte by byte.
struct model {
  std::string out;
  stop why = stop::end;
  std::string what;

  explicit model(const std::string& s) {
    const std::size_t n = s.size();
    std::size_t pos = 0;
    signed char c = ' ';
    std::int64_t i = 0;
    auto echo = [&] {
      std::ostringstream line;
      line << c << "  " << i << '\n';
      out += line.str();
    };
    // Lines end at '\n'; a column counts bytes from the line's start.
    auto where = [&](std::size_t at) {
      std::size_t line = 1;
      std::size_t start = 0;
      for (std::size_t j = 0; j < at; ++j) {
        if (s[j] == '\n') {
          ++line;
          start = j + 1;
        }
      }
      return "line " + std::to_string(line) + ", column " +
             std::to_string(at - start + 1);
    };
    auto fail = [&](std::size_t at, const std::string& w) {
      echo();
      why = stop::malformed;
      what = where(at) + ": " + w;
    };
    for (;;) {
      while (pos < n && space(static_cast<unsigned char>(s[pos]))) ++pos;
      if (pos == n) {
        echo();
        return;
      }
      const std::size_t at = pos;
      c = static_cast<signed char>(s[pos++]);
      const std::string after = "after " + quoted(c);
      while (pos < n && space(static_cast<unsigned char>(s[pos]))) ++pos;
      if (pos == n) {
        fail(at, "input ended " + after + ", before its number");
        return;
      }
      const std::size_t start = pos;
      const bool negative = s[pos] == '-';
      if (negative || s[pos] == '+') ++pos;
      const std::size_t digits = pos;
      std::int64_t v = 0;
      bool big = false;
      for (; pos < n && digit(static_cast<unsigned char>(s[pos])); ++pos) {
        v = v * 10 + (s[pos] - '0');
        if (v > 2147483648) {  // past the bound, the digits do not matter
          big = true;
          v = 2147483648;
        }
      }
      const std::string expected = "expected a number " + after + ", found ";
      if (pos == digits) {
        i = 0;
        if (digits > start) {
          fail(start, expected + quoted(s[start]) + " with no digits after it");
          return;
        }
        std::string found = expected + quoted(s[pos]);
        // The input's first two bytes, the character and the byte that is
        // no number, as a byte-order mark starts.
        if (at == 0 && pos == 1) {
          const auto a = static_cast<unsigned char>(s[0]);
          const auto b = static_cast<unsigned char>(s[1]);
          if (a == 0xef && b == 0xbb) {
            found += " (the input starts like a UTF-8 byte-order mark)";
          } else if ((a == 0xff && b == 0xfe) || (a == 0xfe && b == 0xff)) {
            found += " (the input starts like a UTF-16 byte-order mark)";
          }
        }
        fail(pos, found);
        return;
      }
      if (negative) v = -v;
      if (big || v > 2147483647 || v < -2147483648LL) {
        i = negative ? -2147483648LL : 2147483647;
        fail(start, "number " + after + " is out of range");
        return;
      }
      i = v;
      echo();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  // Buffers small enough for records to cross refills and for the output
  // to fill, and large enough for records to be read and written in place,
  // as the input's length picks.
  const std::size_t in_size = size % 2 == 0 ? 16 : 64;
  const std::size_t out_size = 1 + size % 40;
  // Short reads, or reads that fill the buffer, so that runs can be long.
  const std::size_t most = size % 3 == 0 ? 7 : in_size;
  // Once taking runs of records, once record by record: the two must leave
  // the same behind, and both what the model says.
  const auto echo_all = [&](bool runs_off, outcome& o) {
    const echo_run_hooks saved = echo_run_test;
    echo_run_test.off = runs_off;
    cut_every = size % 5;
    run_calls = 0;
    echo_run_test.before_record = cut_every == 0 ? nullptr : cut_runs;
    input_buffer buf(bytes{p, size, most}, nullptr, in_size);
    std::istream in(&buf);
    std::string written;
    output_buffer ob(
        [&written](const char* q, std::size_t n) {
          written.append(q, n);
          return io_result{static_cast<std::ptrdiff_t>(n), 0};
        },
        out_size);
    std::ostream out(&ob);
    cls ss(' ', 0);
    o = echo(in, buf, out, ss);
    echo_run_test = saved;
    std::ostringstream left;
    left << in.rdstate() << ' ' << buf.position() << ' ' << ob.room() << ' '
         << written.size() << ' ' << ss << '\n';
    out.flush();
    return left.str() + written;
  };
  outcome o;
  const std::string runs = echo_all(false, o);
  outcome by_record;
  if (echo_all(true, by_record) != runs || by_record.why != o.why ||
      by_record.what != o.what) {
    std::fprintf(stderr,
                 "runs of records differ from the loop record by "
                 "record: %s / %s\n",
                 o.what.c_str(), by_record.what.c_str());
    std::abort();
  }
  const std::string written = runs.substr(runs.find('\n') + 1);

  const model m(std::string(p, size));
  if (written != m.out || o.why != m.why || o.what != m.what) {
    std::fprintf(stderr, "echo loop differs from the model: %s / %s\n",
                 o.what.c_str(), m.what.c_str());
    std::abort();
  }
  return 0;
}
