#pragma once

// What the host of the WebAssembly module (the page, or Node) provides to the console layer:
// imported functions of the module "figures_demo". The two that wait, read_input and
// next_key_press, may suspend the module until the host has input (binaryen's asyncify pass).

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
[[clang::import_module("figures_demo"), clang::import_name("read_input")]] long
host_read_input(char* buffer, unsigned long size);

// Writes all of the bytes; 1 when they were written, 0 when the write failed.
[[clang::import_module("figures_demo"), clang::import_name("write_output")]] int
host_write_output(const char* bytes, unsigned long size);
[[clang::import_module("figures_demo"), clang::import_name("write_error")]] int
host_write_error(const char* bytes, unsigned long size);

// Waits for the next key press on the keyboard and fills `key`; 1 then, or 0 when there is no
// keyboard (Node without a controlling terminal).
[[clang::import_module("figures_demo"), clang::import_name("next_key_press")]] int
host_next_key_press(KeyPress* key);

// Where the host's asyncify glue keeps the module's call stack while the module waits: an
// exported function that returns the start of the room for it.
[[clang::export_name("suspended_stack")]] void* suspended_stack();
}

// The room's size in bytes; the deepest wait needs well under a kilobyte.
constexpr unsigned long suspended_stack_size = 16 * 1024;

} // namespace console::web
