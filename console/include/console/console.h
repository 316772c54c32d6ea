#pragma once

// The narrow interface to the platform: the standard streams as bytes, and the console's keyboard
// for the closing key wait. Implemented for POSIX by internal/posix_streams.cpp and
// internal/posix_keyboard.cpp, for Windows by internal/windows_streams.cpp and
// internal/windows_keyboard.cpp, for the page and Node (WebAssembly) by internal/web_*.cpp;
// nothing else in the program talks to the operating system.

#include <span>

namespace console {

// Prepares the process: opens the console for the key wait (the controlling terminal, or
// "CONIN$" on Windows) and puts the standard streams into the byte mode the program expects.
// Called once at the start, before anything is read or written.
void prepare();

// Reads from standard input as the platform delivers it: fills the start of `buffer` and returns
// how many bytes it put there, 0 at the end of input, or -1 when reading failed.
long read_input(std::span<char> buffer);

// Writes all of `bytes` to standard output unchanged; false when the write failed.
bool write_output(std::span<const char> bytes);

// Writes `bytes` to standard error unchanged, as far as it can.
void write_error(std::span<const char> bytes);

// Waits for one key press on the console with the console's line input, echo and interrupt keys
// turned off, and restores the console's mode. Returns at once when there is no console, and as
// soon as reading the console fails.
void wait_for_key();

} // namespace console
