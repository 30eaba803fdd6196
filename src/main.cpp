#include <iostream>
#include <string>

#include "cls.h"
#include "echo.h"
#include "input_buffer.h"
#include "output_buffer.h"
#include "platform.h"

namespace {

// Puts the program's own buffers under std::cin and std::cout for the run,
// and the library's back before the buffers go.
class standard_streams {
 public:
  standard_streams(std::streambuf* in, std::streambuf* out)
      : in_(std::cin.rdbuf(in)),
        out_(std::cout.rdbuf(out)),
        tie_(std::cin.tie(nullptr)) {}
  ~standard_streams() {
    std::cin.tie(tie_);
    std::cout.rdbuf(out_);
    std::cin.rdbuf(in_);
  }
  standard_streams(const standard_streams&) = delete;
  standard_streams& operator=(const standard_streams&) = delete;

 private:
  std::streambuf* in_;
  std::streambuf* out_;
  std::ostream* tie_;
};

// A diagnostic line in one write, which parallel jobs sharing standard
// error cannot cut into: std::cerr is unbuffered, so each insertion into it
// would be a write of its own.
void say(const std::string& what) {
  const std::string line = "rececho: " + what + '\n';
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
}

int fail(const std::string& what, int status) {
  say(what);
  return status;
}

}  // namespace

// Exit status: 0 at the end of the input, 1 for a malformed record, 2 when
// reading standard input or writing standard output failed. Arguments are
// not read; given any, the program says so once, lest a user wait for it to
// open a file, and then goes on as without them.
int main(int argc, [[maybe_unused]] char** argv) {
  if (argc > 1) {
    say("arguments are not read; records come from standard input");
  }
  output_buffer out_buf(write_output);
  // The output is flushed only when the input must wait, not at each line.
  input_buffer in_buf(read_input, &std::cout, read_size(input_is_console()));
  const standard_streams streams(&in_buf, &out_buf);

  cls s('a', 10);
  cls ss(' ', 0);
  std::cout << "abc" << '\n';
  std::cout << s << ss << '\n';
  const outcome o = echo(std::cin, in_buf, std::cout, ss);

  std::cout.flush();
  if (!std::cout) return fail("write error: " + error_text(out_buf.error()), 2);
  switch (o.why) {
    case stop::input_error:
      return fail("read error: " + error_text(in_buf.error()), 2);
    case stop::malformed:
      return fail(o.what, 1);
    case stop::output_error:  // caught by the flush above
    case stop::end:
    case stop::flag:
      break;
  }
  return 0;
}
