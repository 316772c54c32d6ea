// Throwing an exception in the WebAssembly build, and the C++ runtime's own abnormal ends. Its C++
// runtime has no unwinding, so nothing can catch a thrown exception: it ends the process as an
// uncaught one does, through std::terminate and the handler that the program set (the
// out-of-memory end).

#include <__verbose_abort>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {
// The runtime's report of a broken invariant (a pure virtual call, a terminate handler that
// returned, a failed libc++ assertion), with its printf format written as it stands rather than
// formatted: printf would be in the module for these ends alone, a third of its code. Written to
// the standard error of WASI itself, as the runtime's own report is, in a test as in the program.
[[noreturn]] void abort_with(const char* format)
{
    static_cast<void>(::write(STDERR_FILENO, format, std::strlen(format)));
    static_cast<void>(::write(STDERR_FILENO, "\n", 1));
    std::abort();
}
} // namespace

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

// libc++abi's, in place of its own.
[[noreturn]] void abort_message(const char* format, ...)
{
    abort_with(format);
}
}

// libc++'s, which a program may replace.
void std::__libcpp_verbose_abort(const char* format, ...)
{
    abort_with(format);
}
