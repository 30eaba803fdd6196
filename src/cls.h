#ifndef RECECHO_CLS_H
#define RECECHO_CLS_H

#include <cstdint>
#include <iosfwd>

// A record: one character and one signed 32-bit number. Its text form is
// the character, two spaces, then the number in decimal.
class cls {
  signed char c;
  [[maybe_unused]] const char* cc;  // never set to anything but null
  std::int32_t i;

 public:
  cls(signed char C, std::int32_t I);
  // Takes the text's first character ('\0' for a null or empty text); the
  // text itself is not kept, so cc stays null.
  cls(const char* C, std::int32_t I);
  // Returns the record itself, so a call can stand where a record is needed.
  cls& operator()();

  friend std::ostream& operator<<(std::ostream& out, cls& obj);
  friend std::istream& operator>>(std::istream& in, cls& obj);
};

#endif
