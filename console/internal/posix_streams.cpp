// The standard streams on POSIX: plain reads and writes on file descriptors 0, 1 and 2. A
// descriptor whose description another process made non-blocking is waited on with poll, not
// changed back: the description is shared.

#include "console/console.h"
#include "keyboard.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace console {

void prepare()
{
    // A reader that has gone makes a write fail with EPIPE, and a write over the file size limit
    // (ulimit -f) fails with EFBIG, which turns the output off, instead of killing the process
    // before its key wait: the exit status then tells that output was lost.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    open_keyboard();
}

namespace {
// Whether a read or write that failed with errno may be tried again: it was interrupted, or the
// descriptor was not ready and now is.
bool may_retry(int fd, short event)
{
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd ready{fd, event, 0};
    // An error or hang-up wakes poll as well; the retry then reports it.
    return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

bool write_all(int fd, std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && may_retry(fd, POLLOUT)) {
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

long read_input(std::span<char> buffer)
{
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count >= 0 || !may_retry(STDIN_FILENO, POLLIN)) {
            return count < 0 ? -1 : static_cast<long>(count);
        }
    }
}

bool write_output(std::span<const char> bytes)
{
    return write_all(STDOUT_FILENO, bytes);
}

void write_error(std::span<const char> bytes)
{
    write_all(STDERR_FILENO, bytes);
}

} // namespace console
