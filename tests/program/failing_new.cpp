// Linked into a build of the program whose free store can supply nothing, so that creating the
// cone fails as it does when memory is exhausted.

#include <cstddef>
#include <new>

void* operator new(std::size_t)
{
    throw std::bad_alloc();
}
