// Placeholder until the terminal key wait is written: no console, so the wait returns at once.

#include "console/console.h"
#include "console/posix_keyboard.h"

namespace console {

void open_keyboard() {}

int wait_for_key()
{
    return 0;
}

} // namespace console
