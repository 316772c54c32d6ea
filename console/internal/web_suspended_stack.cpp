// The room where the host's asyncify glue keeps the module's call stack while the module waits.

#include "web_host.h"

#include <array>
#include <cstddef>

namespace console::web {

// The room begins with the two addresses that binaryen's asyncify keeps there: where the saved
// stack ends (it starts right after the two, and a finished rewind leaves it there again) and
// where the room ends.
void* suspended_stack()
{
    alignas(16) static std::array<std::byte*, suspended_stack_size / sizeof(std::byte*)> room{};
    room[0] = reinterpret_cast<std::byte*>(&room[2]);
    room[1] = reinterpret_cast<std::byte*>(room.data() + room.size());
    return room.data();
}

} // namespace console::web
