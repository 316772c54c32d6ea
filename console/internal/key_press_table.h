#pragma once

// The console layer's key table: which key presses without a character end the key wait on the
// Windows console, and in the page, whose key events come as the console's. A pure function of
// what an input record reports, so it builds and is tested on every platform.

namespace console {

// Whether a key press ends the wait, or the wait skips it: one with a character (in the console's
// input code page, 0 for a key without one) ends it; one without, when the table holds its key in
// the given control-key state (Alt, Ctrl and Shift as the console reports them). Of the modifiers
// held, the first of Alt, Ctrl and Shift decides.
bool key_press_ends_wait(unsigned char character, unsigned virtual_key,
                         unsigned long control_key_state);

} // namespace console
