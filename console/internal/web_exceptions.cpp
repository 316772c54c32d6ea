// Throwing an exception in the WebAssembly build. Its C++ runtime has no unwinding, so nothing
// can catch a thrown exception: it ends the process as an uncaught one does, through
// std::terminate and the handler that the program set (the out-of-memory end).

#include <array>
#include <cstddef>
#include <exception>

extern "C" {

// The storage of the exception object. The first throw ends the process, so there is never more
// than one, and it takes no memory from the free store, which may be what has run out.
void* __cxa_allocate_exception(std::size_t size) noexcept
{
    alignas(std::max_align_t) static std::array<std::byte, 256> room{};
    if (size > room.size()) {
        std::terminate(); // no exception of the program's is this large
    }
    return room.data();
}

[[noreturn]] void __cxa_throw(void*, void*, void (*)(void*))
{
    std::terminate();
}
}
