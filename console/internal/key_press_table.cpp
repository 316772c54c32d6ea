#include "key_press_table.h"

namespace console {

namespace {
// Windows virtual-key codes, as documented for the console's key event records. Ranges are
// written by their first and last key.
constexpr unsigned vk_page_up = 0x21; // then Page Down, End, Home and the four cursor keys
constexpr unsigned vk_down = 0x28;
constexpr unsigned vk_insert = 0x2D; // then Delete
constexpr unsigned vk_delete = 0x2E;
constexpr unsigned vk_0 = 0x30; // the main block's digits and letters are their ASCII codes
constexpr unsigned vk_2 = 0x32;
constexpr unsigned vk_6 = 0x36;
constexpr unsigned vk_9 = 0x39;
constexpr unsigned vk_a = 0x41;
constexpr unsigned vk_z = 0x5A;
constexpr unsigned vk_numpad0 = 0x60;
constexpr unsigned vk_numpad9 = 0x69;
constexpr unsigned vk_multiply = 0x6A; // then Add; Separator (0x6C) is no key of the keypad
constexpr unsigned vk_add = 0x6B;
constexpr unsigned vk_subtract = 0x6D; // then Decimal and Divide
constexpr unsigned vk_divide = 0x6F;
constexpr unsigned vk_f1 = 0x70;
constexpr unsigned vk_f12 = 0x7B;
constexpr unsigned vk_oem_1 = 0xBA; // ";", then "=", ",", "-", ".", "/" and the grave accent
constexpr unsigned vk_oem_plus = 0xBB;
constexpr unsigned vk_oem_comma = 0xBC;
constexpr unsigned vk_oem_period = 0xBE;
constexpr unsigned vk_oem_2 = 0xBF;
constexpr unsigned vk_oem_3 = 0xC0;
constexpr unsigned vk_oem_4 = 0xDB; // "[", then the backslash, "]" and "'"
constexpr unsigned vk_oem_7 = 0xDE;
constexpr unsigned vk_oem_102 = 0xE2; // the extra key beside the left Shift

// The control-key-state bits of a key event record.
constexpr unsigned long right_alt_pressed = 0x0001;
constexpr unsigned long left_alt_pressed = 0x0002;
constexpr unsigned long right_ctrl_pressed = 0x0004;
constexpr unsigned long left_ctrl_pressed = 0x0008;
constexpr unsigned long shift_pressed = 0x0010;

enum class Modifier { none, shift, ctrl, alt };

Modifier modifier_of(unsigned long state)
{
    if ((state & (right_alt_pressed | left_alt_pressed)) != 0) {
        return Modifier::alt;
    }
    if ((state & (right_ctrl_pressed | left_ctrl_pressed)) != 0) {
        return Modifier::ctrl;
    }
    return (state & shift_pressed) != 0 ? Modifier::shift : Modifier::none;
}

bool in(unsigned key, unsigned first, unsigned last)
{
    return first <= key && key <= last;
}

// Function, cursor and editing keys and the keypad's operators: they end the wait with every
// modifier.
bool always_ends_wait(unsigned key)
{
    return in(key, vk_f1, vk_f12) || in(key, vk_page_up, vk_down) ||
           in(key, vk_insert, vk_delete) || in(key, vk_multiply, vk_add) ||
           in(key, vk_subtract, vk_divide);
}

bool is_punctuation(unsigned key)
{
    return in(key, vk_oem_1, vk_oem_3) || in(key, vk_oem_4, vk_oem_7) || key == vk_oem_102;
}

// The main block's keys that the wait skips with Ctrl.
bool skipped_with_ctrl(unsigned key)
{
    switch (key) {
    case vk_oem_plus:
    case vk_oem_2:
    case vk_oem_1:
    case vk_oem_7:
    case vk_oem_comma:
    case vk_oem_period:
    case vk_oem_3:
        return true;
    default:
        return in(key, vk_0, vk_9) && key != vk_2 && key != vk_6;
    }
}

bool in_table(unsigned key, Modifier modifier)
{
    if (always_ends_wait(key) || in(key, vk_a, vk_z)) {
        return true;
    }
    if (in(key, vk_numpad0, vk_numpad9)) {
        return modifier != Modifier::alt;
    }
    if (in(key, vk_0, vk_9) || is_punctuation(key)) {
        return modifier != Modifier::ctrl || !skipped_with_ctrl(key);
    }
    return false;
}
} // namespace

bool key_press_ends_wait(unsigned char character, unsigned virtual_key,
                         unsigned long control_key_state)
{
    return character != 0 || in_table(virtual_key, modifier_of(control_key_state));
}

} // namespace console
