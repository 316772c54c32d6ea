// The standard streams in the page or under Node: the bytes go to and come from the host as they
// are. The host does what a console does in line-input mode (echo, line editing, Ctrl+Z).

#include "console/console.h"
#include "web_host.h"

namespace console {

void prepare()
{
    // The host's keyboard needs no opening: the page's terminal is there from the start, and
    // Node looks for a controlling terminal at the wait.
}

long read_input(std::span<char> buffer)
{
    return web::host_read_input(buffer.data(), buffer.size());
}

bool write_output(std::span<const char> bytes)
{
    return web::host_write_output(bytes.data(), bytes.size()) != 0;
}

void write_error(std::span<const char> bytes)
{
    web::host_write_error(bytes.data(), bytes.size());
}

} // namespace console
