// The key wait on the Windows console: the console input in mode 0 (no line input, no echo, no
// system handling of Ctrl+C), read one input record at a time until a key press ends the wait.

#include "console/console.h"
#include "key_press_table.h"
#include "keyboard.h"

#include <windows.h>

namespace console {

namespace {
HANDLE keyboard = INVALID_HANDLE_VALUE; // the console input, or INVALID_HANDLE_VALUE without one

DWORD saved_mode = 0; // the console input's mode before the wait

// A console control event that ends the process during the wait (Ctrl+Break, whatever the mode;
// the console closing) goes past the destructor below: the mode is restored here first, and the
// next handler, the system's, then ends the process as before.
BOOL WINAPI restore_mode(DWORD)
{
    SetConsoleMode(keyboard, saved_mode);
    return FALSE;
}

// The console input in mode 0 for as long as it lives; the mode it had is restored after.
class KeyMode
{
public:
    KeyMode()
    {
        set_ = GetConsoleMode(keyboard, &saved_mode) && SetConsoleCtrlHandler(restore_mode, TRUE) &&
               SetConsoleMode(keyboard, 0);
    }
    ~KeyMode()
    {
        if (set_) {
            SetConsoleMode(keyboard, saved_mode);
        }
        SetConsoleCtrlHandler(restore_mode, FALSE);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

    bool is_set() const { return set_; }

private:
    bool set_ = false;
};

bool ends_wait(const KEY_EVENT_RECORD& key)
{
    return key_press_ends_wait(static_cast<unsigned char>(key.uChar.AsciiChar), key.wVirtualKeyCode,
                               key.dwControlKeyState);
}

// Returns when a key press ends the wait, or as soon as reading the console fails.
void read_keys()
{
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputA(keyboard, &record, 1, &count) || count != 1) {
            return;
        }
        // Key releases and mouse, focus, menu and window-size events are skipped.
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            ends_wait(record.Event.KeyEvent)) {
            return;
        }
    }
}
} // namespace

void open_keyboard()
{
    keyboard = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

void wait_for_key()
{
    if (keyboard == INVALID_HANDLE_VALUE) {
        return;
    }
    const KeyMode mode;
    if (mode.is_set()) {
        read_keys();
    }
}

} // namespace console
