/*
 * Picks a diagnostic's suffix by comparing two bytes as unsigned values.
 */
#include "byte_order_mark.h"

std::string byte_order_mark_note(int first, int second) {
  // A byte passed as a negative char, -17, still matches 0xef.
  const auto a = static_cast<unsigned char>(first);
  const auto b = static_cast<unsigned char>(second);
  if (a == 0xef && b == 0xbb) {
    return " (the input starts like a UTF-8 byte-order mark)";
  }
  if ((a == 0xff && b == 0xfe) || (a == 0xfe && b == 0xff)) {
    return " (the input starts like a UTF-16 byte-order mark)";
  }
  return {};
}
