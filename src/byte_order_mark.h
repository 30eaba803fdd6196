#ifndef RECECHO_BYTE_ORDER_MARK_H
#define RECECHO_BYTE_ORDER_MARK_H

#include <string>

// Editors and shells put a byte-order mark before UTF-8 text (EF BB BF)
// and UTF-16 text (FF FE or FE FF). Read as records, its first byte is a
// character and its second is no number, so the input fails at line 1,
// column 2 with nothing said about why. Given the input's first two bytes
// (always at hand, whatever the reads; a third may not be, and waiting on a
// terminal for it is no way to word a message), words that say the input
// starts like such a mark, which is all two bytes show, to follow the
// diagnostic; empty when they start no mark.
std::string byte_order_mark_note(int first, int second);

#endif
