#ifndef RECECHO_CRLF_TRANSLATION_STEPS_H
#define RECECHO_CRLF_TRANSLATION_STEPS_H

#include "crlf_translation.h"

// The text mode's steps in portable code, a byte at a time: the vector
// sets' own steps hand them what is left.
namespace crlf_translation_steps {

constexpr char ctrl_z = '\x1a';

inline char* find_cr_or_ctrl_z_portable(char* s, const char* end) {
  while (s != end && *s != '\r' && *s != ctrl_z) ++s;
  return s;
}

inline moved_text move_plain_portable(char* s, char* q, const char* end) {
  while (s != end && *s != '\r' && *s != ctrl_z) *q++ = *s++;
  return {s, q};
}

inline text_copy lines_portable(const char* s, const char* end, char* q) {
  for (; s != end; ++s) {
    if (*s == '\n') *q++ = '\r';
    *q++ = *s;
  }
  return {s, q};
}

}  // namespace crlf_translation_steps

#endif
