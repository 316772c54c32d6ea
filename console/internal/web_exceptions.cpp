// Throwing an exception in the WebAssembly build. Its C++ runtime has no unwinding, so nothing
// can catch a thrown exception: it ends the process as an uncaught one does, through
// std::terminate and the handler that the program set (the out-of-memory end).

#include <cstddef>
#include <cstdlib>
#include <exception>

extern "C" {

// The storage of the exception object; it is never freed, since the process ends.
void* __cxa_allocate_exception(std::size_t size) noexcept
{
    return std::malloc(size);
}

[[noreturn]] void __cxa_throw(void*, void*, void (*)(void*))
{
    std::terminate();
}
}
