#ifndef RECECHO_WHITE_SPACE_H
#define RECECHO_WHITE_SPACE_H

// White space of the classic locale: space, tab, line feed, vertical tab,
// form feed and carriage return.
inline bool is_space(int b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

#endif
