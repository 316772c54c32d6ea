/*
 * Collects the text of a /proc file through plain descriptor calls until a read returns 0.
 */
#include "support/proc_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

std::string proc_text(pid_t pid, const std::string& name)
{
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char piece[4096];
    ssize_t count;
    while ((count = ::read(fd, piece, sizeof piece)) > 0) {
        text.append(piece, static_cast<std::size_t>(count));
    }
    ::close(fd);
    // A failed read drops the pieces already taken, so no partial text comes back.
    return count < 0 ? std::string() : text;
}

} // namespace test_support
