/*
 * Checks that quote gives a byte as a C character literal: itself, a letter escape or two hex
 * digits.
 */
#include "diagnosis.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Quote, WritesBytesAsCDoes) {
  // Keys are int, so 0xe9 stays 233 where a signed char would go negative.
  const std::pair<int, const char*> rows[] = {
      {'y', "'y'"},      {' ', "' '"},     {'\n', "'\\n'"},   {'\t', "'\\t'"},
      {'\r', "'\\r'"},   {'\v', "'\\v'"},  {'\f', "'\\f'"},   {'\0', "'\\0'"},
      {'\'', "'\\''"},   {'\\', "'\\\\'"}, {0x7f, "'\\x7f'"}, {0x1b, "'\\x1b'"},
      {0xe9, "'\\xe9'"}, {'~', "'~'"},
  };
  for (const auto& r : rows) EXPECT_EQ(quote(r.first), r.second);
}

}  // namespace
