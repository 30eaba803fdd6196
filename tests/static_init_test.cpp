// A record read and written during this file's static initialisation,
// linked before the record's own files (whose initialisation has then not
// run yet) and after them. Under a grouping locale, with an iword of the
// user's set to -1, the record's operators must give what the standard
// operators give on a twin stream, and leave the iword as it was.
// Exits 0 when they agree, 1 (with what differs) when not.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "cls.h"
#include "test_support.h"

namespace {

struct outcome {
  std::string read;
  long in_iword = 0;
  std::string written;
  long out_iword = 0;
};

outcome echo_once(bool use_record, int slot) {
  outcome o;
  std::istringstream in("a 1_234                ");
  in.imbue(grouped());
  in.iword(slot) = -1;
  std::ostringstream out;
  out << std::string(50, '.');  // room for a record after it
  out.imbue(grouped());
  out.iword(slot) = -1;
  cls r('q', 0);
  signed char c = 'q';
  std::int32_t i = 0;
  if (use_record) {
    in >> r;
    o.read = text(r);
    out << r;
  } else {
    in >> c >> i;
    o.read = fields(c, i);
    out << c << "  " << i;
  }
  o.read += " " + state(in);
  o.in_iword = in.iword(slot);
  o.written = out.str();
  o.out_iword = out.iword(slot);
  return o;
}

struct early {
  int slot = std::ios_base::xalloc();
  outcome record = echo_once(true, slot);
  outcome standard = echo_once(false, slot);
};

const early before_main;

bool same(const char* what, const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::printf("%s: the record's operators give \"%s\", the standard \"%s\"\n",
              what, a.c_str(), b.c_str());
  return false;
}

}  // namespace

int main() {
  const outcome& a = before_main.record;
  const outcome& b = before_main.standard;
  bool ok = same("read", a.read, b.read);
  ok = same("input stream's iword", std::to_string(a.in_iword),
            std::to_string(b.in_iword)) &&
       ok;
  ok = same("written", a.written, b.written) && ok;
  ok = same("output stream's iword", std::to_string(a.out_iword),
            std::to_string(b.out_iword)) &&
       ok;
  std::printf("user's iword %d, read \"%s\", written \"%s\"\n",
              before_main.slot, a.read.c_str(), a.written.c_str());
  return ok ? 0 : 1;
}
