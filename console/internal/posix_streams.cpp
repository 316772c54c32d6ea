// The standard streams on POSIX: plain reads and writes on file descriptors 0, 1 and 2.

#include "console/console.h"
#include "keyboard.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace console {

void open()
{
    // A reader that has gone makes a write fail with EPIPE, which turns the output off, instead
    // of killing the process before its key wait.
    std::signal(SIGPIPE, SIG_IGN);
    open_keyboard();
}

long read_input(std::span<char> buffer)
{
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count >= 0 || errno != EINTR) {
            return count < 0 ? -1 : static_cast<long>(count);
        }
    }
}

namespace {
bool write_all(int fd, std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}
} // namespace

bool write_output(std::span<const char> bytes)
{
    return write_all(STDOUT_FILENO, bytes);
}

void write_error(std::span<const char> bytes)
{
    write_all(STDERR_FILENO, bytes);
}

} // namespace console
