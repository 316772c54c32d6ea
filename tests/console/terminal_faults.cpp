// Failure points for the calls that libfiu's POSIX preload lacks, named as its own are: the
// terminal calls, and a sigaction that installs a handler (libfiu's fails every sigaction).
// Preloaded before it, a call fails while its point is enabled, with the point's failinfo as
// errno, or EIO without one.

#include <fiu.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <termios.h>

namespace {

template <class Function>
Function* next_definition(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool fails(const char* point)
{
    if (fiu_fail(point) == 0) {
        return false;
    }
    const void* info = fiu_failinfo();
    errno = info == nullptr ? EIO : static_cast<int>(reinterpret_cast<std::intptr_t>(info));
    return true;
}

} // namespace

extern "C" int tcgetattr(int fd, termios* mode)
{
    static auto* const real = next_definition<int(int, termios*)>("tcgetattr");
    return fails("posix/terminal/tcgetattr") ? -1 : real(fd, mode);
}

extern "C" int tcsetattr(int fd, int when, const termios* mode)
{
    static auto* const real = next_definition<int(int, int, const termios*)>("tcsetattr");
    return fails("posix/terminal/tcsetattr") ? -1 : real(fd, when, mode);
}

extern "C" int tcdrain(int fd)
{
    static auto* const real = next_definition<int(int)>("tcdrain");
    return fails("posix/terminal/tcdrain") ? -1 : real(fd);
}

extern "C" int sigaction(int signal, const struct sigaction* handling, struct sigaction* previous)
{
    static auto* const real =
        next_definition<int(int, const struct sigaction*, struct sigaction*)>("sigaction");
    return handling != nullptr && fails("posix/proc/sigaction/install")
               ? -1
               : real(signal, handling, previous);
}
