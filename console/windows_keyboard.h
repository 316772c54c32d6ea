#pragma once

namespace console {

// Opens the console input as "CONIN$" for the key wait; without a console the wait returns at
// once.
void open_keyboard();

} // namespace console
