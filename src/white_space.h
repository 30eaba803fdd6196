#ifndef RECECHO_WHITE_SPACE_H
#define RECECHO_WHITE_SPACE_H

#include <cstdint>

// White space of the classic locale: space, and tab to carriage return
// ('\t', '\n', '\v', '\f', '\r'). Every other byte, control bytes
// included, is a graph here. The byte table, the word masks (word.h) and
// the vector tests (x86/) are all built from these three bytes, and
// checked against the table over every byte.
namespace white_space {

constexpr unsigned char blank = ' ';
constexpr unsigned char first_control = '\t';
constexpr unsigned char last_control = '\r';

constexpr bool is(unsigned b) {
  return b == blank || (b >= first_control && b <= last_control);
}

struct byte_table {
  bool space[256] = {};
  constexpr byte_table() {
    for (unsigned b = 0; b < 256; ++b) space[b] = is(b);
  }
};
inline constexpr byte_table table{};

// The compare that finds control white space in a signed byte: adding
// lift takes first_control to last_control, and no other byte, above
// floor.
constexpr int lift = 127 - last_control;
constexpr int floor = 127 - (last_control - first_control) - 1;
constexpr bool lifted_is_control(unsigned b) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(b + lift)) > floor;
}

// The shuffle table that finds white space by a byte's low four bits:
// entry k is the white-space byte whose low four bits are k, where there
// is one, and a byte that is no byte's match elsewhere. A byte finds its
// own value there only if it is white space (a byte with its high bit set
// finds 0, which is not white space).
struct nibble_table {
  std::uint8_t at[16] = {};
  constexpr nibble_table() {
    for (unsigned k = 0; k < 16; ++k) at[k] = 0x80;  // no byte's match
    for (unsigned b = 0; b < 128; ++b) {
      if (is(b)) at[b & 15] = static_cast<std::uint8_t>(b);
    }
  }
};
inline constexpr nibble_table nibbles{};

constexpr bool forms_agree() {
  for (unsigned b = 0; b < 256; ++b) {
    const bool by_compare = lifted_is_control(b) || b == blank;
    const bool by_nibble = b < 128 && nibbles.at[b & 15] == b;
    if (by_compare != is(b) || by_nibble != is(b)) return false;
  }
  return true;
}
static_assert(forms_agree(), "a white-space test disagrees with the table");

}  // namespace white_space

inline bool is_space(unsigned char b) { return white_space::table.space[b]; }

#endif
