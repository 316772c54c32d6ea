#pragma once

namespace console {

// Opens the console for the key wait: the controlling terminal on POSIX, "CONIN$" on Windows.
// Without one the wait returns at once.
void open_keyboard();

} // namespace console
