#pragma once

// The console layer's key table: which key presses without a character end the key wait on the
// Windows console, and in the page, whose key events come as the console's. A pure function of
// what an input record reports, so it builds and is tested on every platform.

namespace console {

// The code of a key without a character pressed in the given control-key state (Alt, Ctrl and
// Shift as the console reports them), or 0 when the table has none and the wait skips the key.
// Of the modifiers held, the first of Alt, Ctrl and Shift decides.
int key_code(unsigned virtual_key, unsigned long control_key_state);

// The code of a key press that ends the wait, or 0 for one that the wait skips: its character
// (in the console's input code page, 0 for a key without one) or else the table's code.
int key_press_code(unsigned char character, unsigned virtual_key, unsigned long control_key_state);

} // namespace console
