#pragma once

namespace console {

// Opens the controlling terminal for the key wait; without one the wait returns at once.
void open_keyboard();

} // namespace console
