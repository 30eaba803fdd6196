#ifndef RECECHO_TESTS_TEXT_CHECK_H
#define RECECHO_TESTS_TEXT_CHECK_H

// The record's text as a way of writing it gives it, held against
// std::to_chars: its size, its bytes, and no byte touched on either side.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record_format.h"

// The two ways of writing the text, named for the tests: each gives the
// count of bytes it wrote.
struct form_64 {
  static constexpr const char* name = "64-bit words";
  int operator()(signed char c, std::int32_t i, char* to) const {
    return format_record_64(c, i, to);
  }
};
struct form_32 {
  static constexpr const char* name = "32-bit words";
  int operator()(signed char c, std::int32_t i, char* to) const {
    return format_record_32(c, i, to);
  }
};

// Records' texts between guard bytes, against std::to_chars: the count of
// bytes each way gives and the bytes, for each magnitude, the number and
// its negative (where each is in range), the character the number's low
// byte, so that every character comes up in a long run. A batch is written
// first and compared after, so that the comparison does not wait on the
// stores.
template <class... Form>
class text_check {
 public:
  text_check() {
    std::memset(want_, fill, sizeof want_);
    std::memset(got_, fill, sizeof got_);
  }

  // Whether the text is right for every number whose magnitude lies from
  // first to last, both included (last at most 2^31): text_size, each
  // form's count and bytes, and the guard bytes as they were. If not, the first
  // number found wrong goes into wrong.
  bool right(std::uint32_t first, std::uint32_t last, std::int64_t& wrong) {
    for (std::uint64_t start = first; start <= last; start += batch / 2) {
      const auto n = static_cast<int>(
          std::min<std::uint64_t>(batch / 2, last - start + 1));
      int count = 0;
      for (int k = 0; k < n; ++k) {
        const std::int64_t m = static_cast<std::int64_t>(start) + k;
        if (m <= INT32_MAX) add(static_cast<std::int32_t>(m), count);
        if (m != 0) add(static_cast<std::int32_t>(-m), count);
      }
      for (int k = 0; k < count; ++k) {
        if (size_[k] != length_[k]) {
          wrong = number_[k];
          return false;
        }
      }
      int f = 0;
      ((write<Form>(got_[f], written_[f], count), ++f), ...);
      for (int k = 0; k < count; ++k) {
        for (f = 0; f < forms; ++f) {
          if (written_[f][k] != length_[k] || !same(got_[f][k], want_[k])) {
            wrong = number_[k];
            return false;
          }
        }
      }
    }
    return true;
  }

 private:
  static constexpr int batch = 64;
  static constexpr int forms = sizeof...(Form);
  // Guard bytes on both sides of the longest text, 14 bytes.
  static constexpr std::size_t guard = 16;
  static constexpr std::size_t size = 3 * guard;
  static constexpr char fill = '#';
  using slot = char[size];

  // The text's place in a slot all guard but for the last text, which is
  // made guard again.
  static char* reset(slot& s) {
    std::memset(s + guard, fill, guard);
    return s + guard;
  }

  // The number's text as std::to_chars spells it, and its size as
  // text_size has it, into the batch.
  void add(std::int32_t i, int& count) {
    char* const want = reset(want_[count]);
    want[0] = static_cast<char>(i);
    want[1] = ' ';
    want[2] = ' ';
    length_[count] =
        static_cast<int>(std::to_chars(want + 3, want + guard, i).ptr - want);
    size_[count] = text_size(i);
    number_[count++] = i;
  }

  template <class One>
  void write(slot* got, int* written, int count) {
    for (int k = 0; k < count; ++k) {
      const std::int32_t i = number_[k];
      written[k] = One{}(static_cast<signed char>(i), i, reset(got[k]));
    }
  }

  // Whether the slots hold the same bytes, a word at a time.
  static bool same(const slot& a, const slot& b) {
    std::uint64_t differ = 0;
    for (std::size_t k = 0; k < size; k += 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a + k, 8);
      std::memcpy(&y, b + k, 8);
      differ |= x ^ y;
    }
    return differ == 0;
  }

  slot want_[batch];
  slot got_[forms][batch];
  int written_[forms][batch] = {};
  std::int32_t number_[batch] = {};
  int length_[batch] = {};
  int size_[batch] = {};
};

#endif
