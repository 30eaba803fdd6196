#include "output_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "test_support.h"

namespace {

TEST(OutputBuffer, WritesOnlyWhenFullOrFlushed) {
  memory_sink sink;
  output_buffer ob(sink, 8);
  std::ostream out(&ob);
  out << "1234567";
  EXPECT_EQ(*sink.text, "");
  out << "89";
  EXPECT_EQ(*sink.text, "12345678");
  out.flush();
  EXPECT_EQ(*sink.text, "123456789");
}

TEST(OutputBuffer, WritesWhatItHoldsWhenItGoes) {
  memory_sink sink;
  {
    output_buffer ob(sink, 64);
    std::ostream out(&ob);
    out << "kept";
  }
  EXPECT_EQ(*sink.text, "kept");
}

TEST(OutputBuffer, FinishesShortWrites) {
  memory_sink sink;
  sink.chunk = 3;
  output_buffer ob(sink, 64);
  std::ostream out(&ob);
  out << std::string(50, 'z') << std::flush;
  EXPECT_EQ(*sink.text, std::string(50, 'z'));
  EXPECT_TRUE(out.good());
}

TEST(OutputBuffer, AFailedWriteStaysFailed) {
  memory_sink sink;
  sink.limit = 5;
  output_buffer ob(sink, 4);
  std::ostream out(&ob);
  out << "abcdefgh" << std::flush;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(ob.error(), ENOSPC);
  out.clear();
  sink.text->clear();  // even with room again, nothing more goes out
  out << "more" << std::flush;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(*sink.text, "");
}

// A failed write that names no error, or one that moves nothing, fails
// the stream all the same.
TEST(OutputBuffer, AFailedWriteThatNamesNoErrorIsAnError) {
  for (const io_result r : {io_result{-1, 0}, io_result{0, 0}}) {
    output_buffer ob([r](const char*, std::size_t) { return r; }, 8);
    std::ostream out(&ob);
    out << "ab" << std::flush;
    EXPECT_TRUE(out.bad()) << r.count;
    EXPECT_NE(ob.error(), 0) << r.count;
  }
}

// Bytes put one at a time into buffers of a few sizes over sinks that take
// so many bytes in writes of so many: the byte that finds the buffer full
// and the sink failing turns the stream bad there and then, the sink keeps
// what it took, and nothing is written after, though the sink has room again.
TEST(OutputBuffer, AWriteFailingWhenTheBufferIsFullTurnsTheStreamBad) {
  for (std::size_t size : {1u, 3u, 8u}) {
    for (std::size_t chunk : {1u, 2u, 64u}) {
      for (std::size_t limit = 0; limit <= 20; ++limit) {
        SCOPED_TRACE(std::to_string(size) + " " + std::to_string(chunk) + " " +
                     std::to_string(limit));
        memory_sink sink;
        sink.chunk = chunk;
        sink.limit = limit;
        output_buffer ob(sink, size);
        std::ostream out(&ob);
        // The write of the full buffer that cannot all go: when the byte
        // after the first multiple of size beyond limit is put.
        const std::size_t fails_at = (limit / size + 1) * size;
        std::size_t put = 0;
        while (out && put < 40) out.put(static_cast<char>('a' + put++ % 26));
        EXPECT_EQ(put, fails_at + 1);
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(ob.error(), ENOSPC);
        EXPECT_EQ(*sink.text, std::string("abcdefghijklmnopqrstu", limit));
        sink.text->clear();
        out.clear();
        out.put('x');
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(*sink.text, "");
      }
    }
  }
}

}  // namespace
