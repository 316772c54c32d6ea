// Runs a program in this console, for the tests of its key wait under Wine:
//   console-records.exe PROGRAM [VK:CHAR:STATE ...]
// Gives the console input a mode of the user's own, starts PROGRAM in the same console and waits
// for it. Once PROGRAM has set the console input's mode to 0 for its key wait, it writes each
// given key record (virtual-key code, character and control-key state in hexadecimal) into the
// console input as a press and a release. Says on the screen the mode before the run, when the
// wait has begun and how many records went in, and the mode after; ends with PROGRAM's status.
// Console control events (Ctrl+C, Ctrl+Break) end PROGRAM only.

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

// Whether `process` set the console input's mode to 0 within the time limit.
bool wait_begins(HANDLE input, HANDLE process)
{
    for (DWORD waited = 0; waited < time_limit_ms; waited += 10) {
        if (mode_of(input) == 0) {
            return true;
        }
        if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) {
            return false;
        }
    }
    return false;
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
    // Unlike the console's default, so that a restore to some standard mode shows: insert mode
    // toggled, which only line editing heeds.
    const DWORD original = mode_of(input);
    // Outlives a console control event that ends PROGRAM, to report the mode after it.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    SetConsoleMode(input, original ^ ENABLE_INSERT_MODE);
    SetConsoleOutputCP(866); // as a user does with chcp 866, for the program's texts
    say("mode before %#lx\r\n", mode_of(input));

    std::string command_line = argv[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        say("cannot start %s: error %lu\r\n", argv[1], GetLastError());
        return 2;
    }
    if (wait_begins(input, process.hProcess)) {
        std::vector<INPUT_RECORD> records;
        for (int i = 2; i < argc; ++i) {
            records.push_back(key_record(argv[i], true));
            records.push_back(key_record(argv[i], false));
        }
        DWORD written = 0;
        if (!records.empty()) {
            WriteConsoleInputA(input, records.data(), static_cast<DWORD>(records.size()), &written);
        }
        say("waiting, records written: %lu\r\n", written);
    }
    if (WaitForSingleObject(process.hProcess, time_limit_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    say("mode after %#lx\r\n", mode_of(input));
    SetConsoleMode(input, original);
    return static_cast<int>(status);
}
