#ifndef RECECHO_DIAGNOSIS_H
#define RECECHO_DIAGNOSIS_H

#include <iosfwd>
#include <string>

#include "input_buffer.h"
#include "outcome.h"

// Says why a read of a record failed, from the state it left in and what
// buf kept since the record's mark: the end of the input, a read error, or
// a malformed record with its line, column and what was wrong.
outcome diagnose(std::istream& in, input_buffer& buf);

// A byte as a C programmer writes it: 'x', '\'', '\0', '\x7f'.
std::string quote(int byte);

#endif
