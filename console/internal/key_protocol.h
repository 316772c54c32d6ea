#pragma once

// The terms of a Windows console key event record, in which the page reports its key presses as
// well: the virtual-key codes and the control-key-state bits that the key table names, by the
// values Windows documents. The page's side of them is web/key-protocol.mjs; a test of the web
// build holds each entry here against its entry there.

#include <cstddef>
#include <string_view>

namespace console::key_protocol {

struct Code
{
    std::string_view name;
    unsigned long value;
};

// Virtual-key codes. Ranges are named by their first and last key.
inline constexpr Code virtual_keys[] = {
    {"page_up", 0x21}, // then Page Down, End, Home and the four cursor keys
    {"down", 0x28},
    {"insert", 0x2D}, // then Delete
    {"delete", 0x2E},
    {"digit_0", 0x30}, // the main block's digits and letters are their ASCII codes
    {"digit_9", 0x39},
    {"letter_a", 0x41},
    {"letter_z", 0x5A},
    {"numpad_0", 0x60},
    {"numpad_9", 0x69},
    {"multiply", 0x6A}, // then Add; Separator (0x6C) is no key of the keypad
    {"add", 0x6B},
    {"subtract", 0x6D}, // then Decimal and Divide
    {"divide", 0x6F},
    {"f1", 0x70},
    {"f12", 0x7B},
    {"oem_1", 0xBA}, // ";", then "=", ",", "-", ".", "/" and the grave accent
    {"oem_plus", 0xBB},
    {"oem_comma", 0xBC},
    {"oem_period", 0xBE},
    {"oem_2", 0xBF},
    {"oem_3", 0xC0},
    {"oem_4", 0xDB}, // "[", then the backslash, "]" and "'"
    {"oem_7", 0xDE},
    {"oem_102", 0xE2}, // the extra key beside the left Shift
};

// The control-key-state bits of Alt, Ctrl and Shift.
inline constexpr Code control_keys[] = {
    {"right_alt", 0x0001}, {"left_alt", 0x0002}, {"right_ctrl", 0x0004},
    {"left_ctrl", 0x0008}, {"shift", 0x0010},
};

// The value of `name` among `codes`; a name that is not there stops the build.
template <std::size_t N>
consteval unsigned long value_of(const Code (&codes)[N], std::string_view name)
{
    for (const Code& code : codes) {
        if (code.name == name) {
            return code.value;
        }
    }
    throw "no code of that name";
}

consteval unsigned virtual_key(std::string_view name)
{
    return static_cast<unsigned>(value_of(virtual_keys, name));
}

consteval unsigned long control_key(std::string_view name)
{
    return value_of(control_keys, name);
}

} // namespace console::key_protocol
