// Which key presses without a character end the key wait on the Windows console, for each
// modifier. Virtual keys and state bits are the documented values, written out here by hand.

#include "key_press_table.h"

#include <gtest/gtest.h>

#include <initializer_list>

#ifdef _WIN32
#include "key_protocol.h"

#include <windows.h>
#endif

namespace {

using console::key_press_ends_wait;

// A key press without a character.
bool ends_wait(unsigned virtual_key, unsigned long state)
{
    return key_press_ends_wait(0, virtual_key, state);
}

// dwControlKeyState bits.
constexpr unsigned long right_alt = 0x0001;
constexpr unsigned long left_alt = 0x0002;
constexpr unsigned long right_ctrl = 0x0004;
constexpr unsigned long left_ctrl = 0x0008;
constexpr unsigned long shift = 0x0010;
constexpr unsigned long num_lock_on = 0x0020;
constexpr unsigned long caps_lock_on = 0x0080;
constexpr unsigned long enhanced_key = 0x0100;

// Every way each modifier is reported, the lock lights on or off beside it.
const std::initializer_list<unsigned long> no_modifier = {0, num_lock_on | caps_lock_on,
                                                          enhanced_key};
const std::initializer_list<unsigned long> with_shift = {shift, shift | num_lock_on};
const std::initializer_list<unsigned long> with_ctrl = {left_ctrl, right_ctrl | enhanced_key};
const std::initializer_list<unsigned long> with_alt = {left_alt, right_alt | caps_lock_on};

struct Row
{
    const char* key;
    std::initializer_list<unsigned> virtual_keys;
    bool none, with_shift, with_ctrl, with_alt; // whether the key ends the wait then
};

const Row rows[] = {
    {"F1 to F12", {0x70, 0x75, 0x7B}, true, true, true, true},
    {"cursor keys", {0x25, 0x26, 0x27, 0x28}, true, true, true, true},
    {"Page Up, Page Down, End, Home", {0x21, 0x22, 0x23, 0x24}, true, true, true, true},
    {"Insert, Delete", {0x2D, 0x2E}, true, true, true, true},
    {"keypad digits", {0x60, 0x65, 0x69}, true, true, true, false},
    {"keypad * + - . /", {0x6A, 0x6B, 0x6D, 0x6E, 0x6F}, true, true, true, true},
    {"letters", {'A', 'Q', 'Z'}, true, true, true, true},
    {"digits 2 and 6", {'2', '6'}, true, true, true, true},
    {"other digits", {'0', '1', '3', '4', '5', '7', '8', '9'}, true, true, false, true},
    {"- [ \\ ] and the key beside the left Shift",
     {0xBD, 0xDB, 0xDC, 0xDD, 0xE2},
     true,
     true,
     true,
     true},
    {"= / ; ' , . `", {0xBB, 0xBF, 0xBA, 0xDE, 0xBC, 0xBE, 0xC0}, true, true, false, true},
    {"Shift, Ctrl, Alt, Caps Lock alone", {0x10, 0x11, 0x12, 0x14}, false, false, false, false},
    {"Num Lock, Scroll Lock, Windows keys", {0x90, 0x91, 0x5B, 0x5C}, false, false, false, false},
    {"keypad centre with Num Lock off", {0x0C}, false, false, false, false},
    {"F13, Pause, Menu, keypad separator", {0x7C, 0x13, 0x5D, 0x6C}, false, false, false, false},
};

TEST(KeyTable, KeysThatEndTheWaitWithEachModifier)
{
    for (const Row& row : rows) {
        for (const unsigned virtual_key : row.virtual_keys) {
            const auto check = [&](std::initializer_list<unsigned long> states, bool expected) {
                for (const unsigned long state : states) {
                    EXPECT_EQ(ends_wait(virtual_key, state), expected)
                        << row.key << ": key " << virtual_key << ", state " << state;
                }
            };
            check(no_modifier, row.none);
            check(with_shift, row.with_shift);
            check(with_ctrl, row.with_ctrl);
            check(with_alt, row.with_alt);
        }
    }
}

TEST(KeyTable, AltGoesBeforeCtrlAndCtrlBeforeShift)
{
    constexpr unsigned keypad_0 = 0x60; // skipped with Alt only
    constexpr unsigned digit_1 = '1';   // skipped with Ctrl only
    EXPECT_FALSE(ends_wait(keypad_0, left_alt | left_ctrl));
    EXPECT_FALSE(ends_wait(keypad_0, right_alt | shift));
    EXPECT_TRUE(ends_wait(keypad_0, left_ctrl | shift));
    EXPECT_FALSE(ends_wait(digit_1, left_ctrl | shift));
    EXPECT_TRUE(ends_wait(digit_1, right_alt | left_ctrl)); // AltGr counts as Alt
}

TEST(KeyTable, NoOtherKeyWithoutACharacterEndsTheWait)
{
    int ending = 0;
    for (unsigned virtual_key = 0; virtual_key < 256; ++virtual_key) {
        for (const unsigned long state : {0ul, shift, left_ctrl, left_alt}) {
            ending += ends_wait(virtual_key, state) ? 1 : 0;
        }
    }
    // Function, cursor and editing keys, keypad digits and operators, letters, digits, and the
    // twelve punctuation keys, with the modifiers each ends the wait with.
    EXPECT_EQ(ending, 12 * 4 + 10 * 4 + 10 * 3 + 5 * 4 + 26 * 4 + (10 * 4 - 8) + (12 * 4 - 7));
}

TEST(KeyTable, AKeyPressWithACharacterEndsTheWait)
{
    constexpr unsigned shift_key = 0x10;
    constexpr unsigned f1 = 0x70;
    // Ctrl+C and the Cyrillic letter A (0x80 in code page 866) are characters like any other,
    // and so is one whose record names no key the table holds (pasted text, typed with Alt and
    // the keypad).
    EXPECT_TRUE(key_press_ends_wait(3, 'C', left_ctrl));
    EXPECT_TRUE(key_press_ends_wait(0x80, 'F', shift));
    EXPECT_TRUE(key_press_ends_wait(0xE4, 0, 0));
    EXPECT_TRUE(key_press_ends_wait(0xE4, shift_key, left_alt));
    EXPECT_TRUE(key_press_ends_wait(0, f1, 0));
    EXPECT_FALSE(key_press_ends_wait(0, shift_key, shift));
}

#ifdef _WIN32
// The codes that the key table names by its own names are the system's.
using console::key_protocol::control_key;
using console::key_protocol::virtual_key;
static_assert(virtual_key("page_up") == VK_PRIOR && virtual_key("down") == VK_DOWN);
static_assert(virtual_key("insert") == VK_INSERT && virtual_key("delete") == VK_DELETE);
static_assert(virtual_key("digit_0") == '0' && virtual_key("digit_9") == '9');
static_assert(virtual_key("letter_a") == 'A' && virtual_key("letter_z") == 'Z');
static_assert(virtual_key("numpad_0") == VK_NUMPAD0 && virtual_key("numpad_9") == VK_NUMPAD9);
static_assert(virtual_key("multiply") == VK_MULTIPLY && virtual_key("add") == VK_ADD);
static_assert(virtual_key("subtract") == VK_SUBTRACT && virtual_key("divide") == VK_DIVIDE);
static_assert(virtual_key("f1") == VK_F1 && virtual_key("f12") == VK_F12);
static_assert(virtual_key("oem_1") == VK_OEM_1 && virtual_key("oem_plus") == VK_OEM_PLUS);
static_assert(virtual_key("oem_comma") == VK_OEM_COMMA &&
              virtual_key("oem_period") == VK_OEM_PERIOD);
static_assert(virtual_key("oem_2") == VK_OEM_2 && virtual_key("oem_3") == VK_OEM_3);
static_assert(virtual_key("oem_4") == VK_OEM_4 && virtual_key("oem_7") == VK_OEM_7);
static_assert(virtual_key("oem_102") == VK_OEM_102);
static_assert(control_key("right_alt") == RIGHT_ALT_PRESSED &&
              control_key("left_alt") == LEFT_ALT_PRESSED);
static_assert(control_key("right_ctrl") == RIGHT_CTRL_PRESSED &&
              control_key("left_ctrl") == LEFT_CTRL_PRESSED &&
              control_key("shift") == SHIFT_PRESSED);
#endif

} // namespace
