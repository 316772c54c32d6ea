/*
 * Decides from one key event alone, with no state kept, whether the press ends the wait: a nonzero
 * character settles it, otherwise the modifier bits are reduced to one Modifier and the key code
 * is tested against ranges. The codes are looked up by name at compile time, which is why they can
 * serve as case labels.
 */
#include "key_press_table.h"

#include "key_protocol.h"

namespace console {

namespace {
using key_protocol::control_key;
using key_protocol::virtual_key;

// The table gives none and shift the same answers; only ctrl and alt change a result.
enum class Modifier { none, shift, ctrl, alt };

Modifier modifier_of(unsigned long state)
{
    // Alt is tested first, so right Alt with left Ctrl (0x0001 | 0x0008 = 0x0009) counts as alt
    // and the Ctrl exceptions don't apply.
    if ((state & (control_key("right_alt") | control_key("left_alt"))) != 0) {
        return Modifier::alt;
    }
    if ((state & (control_key("right_ctrl") | control_key("left_ctrl"))) != 0) {
        return Modifier::ctrl;
    }
    return (state & control_key("shift")) != 0 ? Modifier::shift : Modifier::none;
}

bool in(unsigned key, unsigned first, unsigned last)
{
    return first <= key && key <= last;
}

// Function, cursor and editing keys and the keypad's operators: they end the wait with every
// modifier.
bool always_ends_wait(unsigned key)
{
    return in(key, virtual_key("f1"), virtual_key("f12")) ||
           in(key, virtual_key("page_up"), virtual_key("down")) ||
           in(key, virtual_key("insert"), virtual_key("delete")) ||
           in(key, virtual_key("multiply"), virtual_key("add")) ||
           in(key, virtual_key("subtract"), virtual_key("divide"));
}

bool is_punctuation(unsigned key)
{
    // Two ranges, because the codes 0xC1 to 0xDA between them are not punctuation here.
    return in(key, virtual_key("oem_1"), virtual_key("oem_3")) ||
           in(key, virtual_key("oem_4"), virtual_key("oem_7")) || key == virtual_key("oem_102");
}

// The main block's keys that the wait skips with Ctrl.
bool skipped_with_ctrl(unsigned key)
{
    // Punctuation not listed, such as 0xBD (minus) and the oem_4 bracket, still ends the wait with
    // Ctrl.
    switch (key) {
    case virtual_key("oem_plus"):
    case virtual_key("oem_2"):
    case virtual_key("oem_1"):
    case virtual_key("oem_7"):
    case virtual_key("oem_comma"):
    case virtual_key("oem_period"):
    case virtual_key("oem_3"):
        return true;
    default:
        // Ctrl+2 and Ctrl+6 type characters, NUL and RS.
        return in(key, virtual_key("digit_0"), virtual_key("digit_9")) &&
               key != virtual_key("digit_0") + 2 && key != virtual_key("digit_0") + 6;
    }
}

bool in_table(unsigned key, Modifier modifier)
{
    if (always_ends_wait(key) || in(key, virtual_key("letter_a"), virtual_key("letter_z"))) {
        return true;
    }
    // With Alt held, keypad digits spell out a character code on Windows, so one digit is not yet
    // a whole key.
    if (in(key, virtual_key("numpad_0"), virtual_key("numpad_9"))) {
        return modifier != Modifier::alt;
    }
    if (in(key, virtual_key("digit_0"), virtual_key("digit_9")) || is_punctuation(key)) {
        return modifier != Modifier::ctrl || !skipped_with_ctrl(key);
    }
    // Any other key without a character is skipped, such as a modifier pressed alone.
    return false;
}
} // namespace

bool key_press_ends_wait(unsigned char character, unsigned virtual_key,
                         unsigned long control_key_state)
{
    return character != 0 || in_table(virtual_key, modifier_of(control_key_state));
}

} // namespace console
