// The key wait of figures-demo.exe, end to end under Wine: the program in Wine's console on a
// pseudo-terminal, the dimensions typed at their prompts, then keys typed on the terminal or key
// records written straight into the console input. Started by .ci/run as
//   windows_key_wait_test WINE CONSOLE_RECORDS_EXE FIGURES_DEMO_EXE
// console-records.exe runs the program in its console and writes the records (see there).

#include "support/program.h"
#include "support/pseudo_terminal.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::PseudoTerminal;

// For anything the program is expected to do. Wine in a new prefix sometimes holds a run for
// about ten seconds while it starts its desktop again, so the limit leaves room for that.
constexpr auto limit = 60s;
constexpr auto still_waiting = 500ms; // long enough to see that a key did not end the wait

// A text of the program as Wine's console shows it on a UTF-8 terminal, without the blanks and
// line breaks around it, which Wine draws as cursor movements.
std::string on_terminal(const std::string& cp866)
{
    const iconv_t to_utf8 = ::iconv_open("UTF-8", "CP866");
    if (to_utf8 == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no CP866 converter");
    }
    std::string in = cp866;
    std::string out(4 * in.size(), '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t from_left = in.size();
    std::size_t to_left = out.size();
    const std::size_t converted = ::iconv(to_utf8, &from, &from_left, &to, &to_left);
    ::iconv_close(to_utf8);
    if (converted == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("not CP866");
    }
    out.resize(out.size() - to_left);
    const char* blanks = " \n";
    return out.substr(out.find_first_not_of(blanks),
                      out.find_last_not_of(blanks) - out.find_first_not_of(blanks) + 1);
}

const std::string radius_prompt = on_terminal(test_support::texts::radius_prompt);
const std::string height_prompt = on_terminal(test_support::texts::height_prompt);
const std::string closing = on_terminal(test_support::texts::closing);

// The console input's mode that console-records.exe reports, "" when it did not.
std::string mode_reported(const PseudoTerminal& terminal, const char* when)
{
    const std::string rest = terminal.shown_after(std::string("mode ") + when + " ");
    return rest.substr(0, rest.find_first_of("\r\n"));
}

struct WineConsole : PseudoTerminal
{
    // Starts figures-demo.exe under console-records.exe, which writes `records` once the wait
    // has begun, and types the dimensions at their prompts.
    void reach_the_wait(const std::vector<std::string>& records = {})
    {
        std::vector<std::string> command = test_support::program_command();
        ASSERT_EQ(command.size(), 3u) << "arguments: WINE CONSOLE_RECORDS_EXE FIGURES_DEMO_EXE";
        command.insert(command.end(), records.begin(), records.end());
        // Wine shows the console's text in the locale's encoding.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        start(command);
        // Wine's console takes the terminal out of line input when the program first reads, and
        // from then on reads it raw, Enter as a carriage return.
        ASSERT_TRUE(shows(radius_prompt, limit));
        ASSERT_TRUE(line_input_off_within(limit));
        type("2.5\r");
        ASSERT_TRUE(shows(height_prompt, limit));
        type("4\r");
        ASSERT_TRUE(shows(closing, limit));
        ASSERT_TRUE(
            shows("waiting, records written: " + std::to_string(2 * records.size()), limit));
    }

    // After the run: the console input's mode as before it.
    void expect_mode_as_before() const
    {
        EXPECT_NE(mode_reported(*this, "before"), "");
        EXPECT_EQ(mode_reported(*this, "after"), mode_reported(*this, "before"));
    }

    // A normal end, with the mode as before.
    void expect_normal_end()
    {
        ASSERT_TRUE(ends_within(limit));
        EXPECT_EQ(signal(), 0);
        EXPECT_EQ(exit_status(), 0);
        expect_mode_as_before();
    }
};

struct Typed
{
    const char* name;
    const char* bytes;
};

TEST(WindowsKeyWait, ATypedKeyEndsTheRun)
{
    const Typed keys[] = {
        {"a letter", "x"},
        {"F1", "\x1BOP"},
        {"cursor up", "\x1B[A"},
        {"Enter", "\r"},
    };
    for (const Typed& key : keys) {
        SCOPED_TRACE(key.name);
        WineConsole run;
        ASSERT_NO_FATAL_FAILURE(run.reach_the_wait());
        run.type(key.bytes);
        run.expect_normal_end();
    }
}

// Key records as "virtual key:character:control-key state", in hexadecimal.
struct Records
{
    const char* name;
    std::vector<std::string> records;
};

// Wine turns some terminal bytes into the wrong records or none: it holds a lone Esc as the start
// of a sequence, makes nothing of Home as tmux sends it ("\e[1~") nor of Ctrl+Z, makes the keypad
// centre ("\e[E") a key with a code, and leaves the terminal's signal keys on, so that Ctrl+C
// interrupts the processes instead. These keys are written as the records a Windows console
// makes of them.
TEST(WindowsKeyWait, AKeyRecordEndsTheRun)
{
    const Records keys[] = {
        {"Esc", {"1b:1b:0"}},
        {"Home", {"24:0:100"}},  // an enhanced key
        {"Ctrl+Z", {"5a:1a:8"}}, // left Ctrl held
        {"Ctrl+C", {"43:3:8"}},
    };
    for (const Records& key : keys) {
        SCOPED_TRACE(key.name);
        WineConsole run;
        ASSERT_NO_FATAL_FAILURE(run.reach_the_wait(key.records));
        run.expect_normal_end();
    }
}

TEST(WindowsKeyWait, AKeyWithoutACodeDoesNotEndTheWait)
{
    const Records keys[] = {
        {"Shift alone", {"10:0:10"}},
        {"keypad centre with Num Lock off", {"c:0:0"}},
    };
    for (const Records& key : keys) {
        SCOPED_TRACE(key.name);
        WineConsole run;
        ASSERT_NO_FATAL_FAILURE(run.reach_the_wait(key.records));
        EXPECT_FALSE(run.ends_within(still_waiting));
        run.type("x");
        run.expect_normal_end();
    }
}

TEST(WindowsKeyWait, AControlEventDuringTheWaitEndsTheProgramWithTheModeRestored)
{
    // Wine leaves the terminal's signal keys on, so that Ctrl+C typed there reaches the
    // program as a console control event, as Ctrl+Break does on Windows whatever the mode: the
    // default handler ends the process.
    WineConsole run;
    ASSERT_NO_FATAL_FAILURE(run.reach_the_wait());
    run.type("\x03");
    ASSERT_TRUE(run.ends_within(limit));
    run.expect_mode_as_before();
}

} // namespace
