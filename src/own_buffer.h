#ifndef RECECHO_OWN_BUFFER_H
#define RECECHO_OWN_BUFFER_H

#include <streambuf>
#include <typeinfo>

// The stream buffer b as one of the program's own (Own is a final class),
// or null. Only those are read or written directly: of any other buffer
// nothing is known but what the standard says, so its streams get exactly
// the standard operators.
template <class Own>
Own* own_buffer(std::streambuf* b) {
  // The same type has one type_info here: its address is enough, and a
  // copy elsewhere would cost only speed.
  return b != nullptr && &typeid(*b) == &typeid(Own) ? static_cast<Own*>(b)
                                                     : nullptr;
}

#endif
