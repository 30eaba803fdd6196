#ifndef RECECHO_TEXT_MODE_STEPS_H
#define RECECHO_TEXT_MODE_STEPS_H

#include "text_mode.h"

// The text mode's steps in portable code, a byte at a time: the vector
// sets' own steps hand them what is left.
namespace text_mode_steps {

constexpr char ctrl_z = '\x1a';

inline char* special_portable(char* s, const char* end) {
  while (s != end && *s != '\r' && *s != ctrl_z) ++s;
  return s;
}

inline text_run run_portable(char* s, char* q, const char* end) {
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

}  // namespace text_mode_steps

#endif
