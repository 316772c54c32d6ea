#pragma once

// What the host of the WebAssembly module (the page, or Node) provides to the console layer:
// imported functions of the module "figures_demo", and the three that wait, read_input,
// next_key_press and read_terminal, of "figures_demo_waits": the host may suspend the module in
// any of those until it has input, as binaryen's asyncify pass, which takes that whole import
// module, lets it (web/CMakeLists.txt).

#include <cstdint>

namespace console::web {

// A key press as the host reports it, in the terms of a Windows console key event: the
// character in code page 866 (0 for a key without one), the virtual-key code and the state of
// Alt, Ctrl and Shift as control-key-state bits.
struct KeyPress
{
    std::uint32_t character;
    std::uint32_t virtual_key;
    std::uint32_t control_key_state;
};

extern "C" {
// Fills the start of `buffer`; the count, 0 at the end of input, or -1 when reading failed.
[[clang::import_module("figures_demo_waits"), clang::import_name("read_input")]] long
host_read_input(char* buffer, unsigned long size);

// Writes all of the bytes; 1 when they were written, 0 when the write failed.
[[clang::import_module("figures_demo"), clang::import_name("write_output")]] int
host_write_output(const char* bytes, unsigned long size);
[[clang::import_module("figures_demo"), clang::import_name("write_error")]] int
host_write_error(const char* bytes, unsigned long size);

// What the host has for the key wait, opened for it: a terminal's mode is then the wait's until
// host_close_keyboard. The numbers are the hosts' too (`keyboards` in web/module.mjs).
enum Keyboard : int {
    no_keyboard = 0,          // Node without a controlling terminal
    key_presses = 1,          // the page's terminal: next_key_press
    single_byte_terminal = 2, // Node's controlling terminal, one byte to a character:
    utf8_terminal = 3,        // or UTF-8; read_terminal for both
};
[[clang::import_module("figures_demo"), clang::import_name("open_keyboard")]] Keyboard
host_open_keyboard();
[[clang::import_module("figures_demo"), clang::import_name("close_keyboard")]] void
host_close_keyboard();

// Waits for the next key press on the keyboard and fills `key`.
[[clang::import_module("figures_demo_waits"), clang::import_name("next_key_press")]] void
host_next_key_press(KeyPress* key);

// Waits for the terminal's next byte, for at most `milliseconds` (-1: for ever): 1 when it came,
// 0 when none came in time, -1 when reading failed.
[[clang::import_module("figures_demo_waits"), clang::import_name("read_terminal")]] int
host_read_terminal(unsigned char* byte, int milliseconds);

// Where the host's asyncify glue keeps the module's call stack while the module waits: an
// exported function that returns the start of the room for it.
[[clang::export_name("suspended_stack")]] void* suspended_stack();
}

// The room's size in bytes; the deepest wait needs well under a kilobyte.
constexpr unsigned long suspended_stack_size = 16 * 1024;

} // namespace console::web
