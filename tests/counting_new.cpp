// The global operator new replaced, for the allocation tests: it counts
// the allocations made, and throws while refusing is set.
#include <cstddef>
#include <cstdlib>
#include <new>

std::size_t allocations = 0;
bool refusing = false;

void* operator new(std::size_t n) {
  if (refusing) throw std::bad_alloc();
  ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
