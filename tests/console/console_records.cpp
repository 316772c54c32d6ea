// Runs a program in this console, for the tests of its key wait under Wine:
//   console-records.exe PROGRAM [VK:CHAR:STATE ...]
// Gives the console input a mode of the user's own, starts PROGRAM in the same console and
// watches its key wait through the console input's mode and the number of events left in it.
// Once PROGRAM shows its closing text, writes a Shift press and release, which the wait skips:
// when the wait has taken them, and with them the release of the Enter that ended the height
// line, the wait is surely reading keys and the mode it set is read. Then writes each given key
// record (virtual-key code, character and control-key state in hexadecimal) as a press and a
// release, one key at a time, each once the one before was taken. Says on the screen, each value
// before the words that close its line, so that a line is whole once they are shown:
//   mode M before the run
//   mode M during the wait     ("none" when the run ended before its wait took the Shift)
//   events N left after key K  (0: the wait took the key and goes on; 1: the press ended the run)
//   events N left in the console (after the run)
//   mode M after the run
// Ends with PROGRAM's status. Console control events (Ctrl+C, Ctrl+Break) end PROGRAM only.

#include "support/texts.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// For PROGRAM's run and for it to reach the wait, with room for Wine's pauses at its desktop's
// start.
constexpr DWORD time_limit_ms = 60000;
constexpr DWORD poll_ms = 5;

// A line on the screen in one piece and at once: the test reads it while PROGRAM runs.
template <typename... Values>
void say(const char* format, Values... values)
{
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, values...);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line,
              static_cast<DWORD>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1)),
              &written, nullptr);
}

DWORD mode_of(HANDLE input)
{
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    return mode;
}

DWORD events_in(HANDLE input)
{
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(input, &events);
    return events;
}

bool has_ended(HANDLE process, DWORD wait_ms = 0)
{
    return WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
}

INPUT_RECORD key_record(const char* text, bool down)
{
    unsigned virtual_key = 0;
    unsigned character = 0;
    unsigned long state = 0;
    if (std::sscanf(text, "%x:%x:%lx", &virtual_key, &character, &state) != 3) {
        say("not a key record: %s\r\n", text);
        std::exit(2);
    }
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(virtual_key);
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(virtual_key, MAPVK_VK_TO_VSC));
    key.uChar.AsciiChar = static_cast<CHAR>(character);
    key.dwControlKeyState = state;
    return record;
}

void write_key(HANDLE input, const char* text)
{
    const INPUT_RECORD records[] = {key_record(text, true), key_record(text, false)};
    DWORD written = 0;
    WriteConsoleInputA(input, records, 2, &written);
}

// Whether the line of the cursor is the closing text, the cursor at its end, as the run leaves
// the screen for its key wait.
bool shows_closing_text(HANDLE output)
{
    const std::string closing = test_support::texts::closing.substr(1); // after its line break
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(output, &screen) ||
        screen.dwCursorPosition.X != static_cast<SHORT>(closing.size())) {
        return false;
    }
    std::string line(closing.size(), '\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, line.data(), static_cast<DWORD>(line.size()),
                                COORD{0, screen.dwCursorPosition.Y}, &read);
    return line == closing;
}

// Whether `process` showed its closing text within the time limit.
bool reaches_closing_text(HANDLE output, HANDLE process)
{
    for (DWORD waited = 0; waited < time_limit_ms; waited += poll_ms) {
        if (shows_closing_text(output)) {
            return true;
        }
        if (has_ended(process, poll_ms)) {
            return false;
        }
    }
    return false;
}

// Waits until `process` has taken every event of the console input, or has ended, within the
// time limit; the events left then.
DWORD events_left_to(HANDLE input, HANDLE process)
{
    for (DWORD waited = 0; waited < time_limit_ms; waited += poll_ms) {
        const DWORD events = events_in(input);
        if (events == 0 || has_ended(process, poll_ms)) {
            return events_in(input);
        }
    }
    return events_in(input);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        say("usage: console-records PROGRAM [VK:CHAR:STATE ...]\r\n");
        return 2;
    }
    const HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // Unlike the console's default, so that a restore to some standard mode shows: insert mode
    // toggled, which only line editing heeds.
    const DWORD original = mode_of(input);
    // Outlives a console control event that ends PROGRAM, to report the mode after it.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    SetConsoleMode(input, original ^ ENABLE_INSERT_MODE);
    SetConsoleOutputCP(866); // as a user does with chcp 866, for the program's texts
    say("mode %#lx before the run\r\n", mode_of(input));

    std::string command_line = argv[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        say("cannot start %s: error %lu\r\n", argv[1], GetLastError());
        return 2;
    }
    bool waiting = reaches_closing_text(output, process.hProcess);
    if (waiting) {
        write_key(input, "10:0:10"); // Shift alone
        waiting = events_left_to(input, process.hProcess) == 0;
    }
    if (waiting) {
        say("mode %#lx during the wait\r\n", mode_of(input));
    } else {
        say("mode none during the wait\r\n");
    }
    for (int key = 2; waiting && key < argc; ++key) {
        write_key(input, argv[key]);
        const DWORD left = events_left_to(input, process.hProcess);
        say("events %lu left after key %d\r\n", left, key - 1);
        waiting = left == 0;
    }
    if (!has_ended(process.hProcess, time_limit_ms)) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    say("events %lu left in the console\r\n", events_in(input));
    say("mode %#lx after the run\r\n", mode_of(input));
    SetConsoleMode(input, original);
    return static_cast<int>(status);
}
