/*
 * Builds records and leaves their text form to write_record and read_record.
 */
#include "cls.h"

#include "record_stream.h"

cls::cls(signed char C, std::int32_t I) : c(C), cc(nullptr), i(I) {}

// The null test comes first because reading *C through null is undefined.
cls::cls(const char* C, std::int32_t I)
    : c(static_cast<signed char>(C != nullptr ? *C : '\0')),
      cc(nullptr),
      i(I) {}

cls& cls::operator()() { return *this; }

std::ostream& operator<<(std::ostream& out, cls& obj) {
  return write_record(out, obj.c, obj.i);
}

std::istream& operator>>(std::istream& in, cls& obj) {
  return read_record(in, obj.c, obj.i);
}
