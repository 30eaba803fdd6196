#ifndef RECECHO_WHITE_SPACE_H
#define RECECHO_WHITE_SPACE_H

// White space of the classic locale: space, tab, line feed, vertical tab,
// form feed and carriage return.
struct white_space_table {
  bool is[256] = {};
  constexpr white_space_table() {
    const char spaces[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    for (char b : spaces) is[static_cast<unsigned char>(b)] = true;
  }
};
inline constexpr white_space_table white_space{};

inline bool is_space(unsigned char b) { return white_space.is[b]; }

#endif
