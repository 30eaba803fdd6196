#ifndef RECECHO_LINE_END_H
#define RECECHO_LINE_END_H

#include <iosfwd>

// out << '\n': written into the program's own output buffer directly when
// the stream takes bytes as they are, by the standard insertion otherwise.
std::ostream& write_line_end(std::ostream& out);

#endif
