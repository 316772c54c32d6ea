// The key wait of figures-demo.exe, end to end under Wine: the program in Wine's console on a
// pseudo-terminal, the dimensions typed at their prompts, then keys typed on the terminal or key
// records written straight into the console input. Started by scripts/end-to-end-tests as
//   windows_key_wait_test WINE CONSOLE_RECORDS_EXE FIGURES_DEMO_EXE
// console-records.exe runs the program in its console, watches its key wait and writes the
// records (see there).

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

// For anything the program is expected to do. Wine holds a run for about ten seconds while it
// starts its desktop again when its services do not start, so the limit leaves room for that.
// No fault runs into it: each check has its outcome as soon as the run shows it.
constexpr auto limit = 60s;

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

// What console-records says in a line "NOUN VALUE WORDS": the value, once the words that close
// the line are shown; "not said" when they are not within the limit.
std::string said(PseudoTerminal& terminal, const std::string& noun, const std::string& words)
{
    if (!terminal.shows(words, limit)) {
        return "not said";
    }
    const std::string screen = terminal.shown_after("");
    const std::size_t end = screen.find(words);
    const std::size_t noun_at = screen.rfind(noun, end);
    if (noun_at == std::string::npos) {
        return "not said";
    }
    const std::size_t start = noun_at + noun.size();
    return screen.substr(start, end - start);
}

struct WineConsole : PseudoTerminal
{
    // Starts figures-demo.exe under console-records.exe, types the dimensions at their prompts
    // and sees the wait begin: it has taken the Enter release of the height line and a Shift
    // press and release without ending, with the console input in mode 0. Then console-records
    // writes `records`, one key at a time.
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
        // "none": the run ended before its wait took the Enter release and the Shift.
        ASSERT_EQ(said(*this, "mode ", " during the wait"), "0");
    }

    // After the run: the console input's mode as before it.
    void expect_mode_as_before()
    {
        const std::string before = said(*this, "mode ", " before the run");
        EXPECT_NE(before, "not said");
        EXPECT_EQ(said(*this, "mode ", " after the run"), before);
    }

    // A normal end, with the mode as before and `left` events still in the console input.
    void expect_normal_end(const char* left)
    {
        ASSERT_TRUE(ends_within(limit));
        EXPECT_EQ(signal(), 0);
        EXPECT_EQ(exit_status(), 0);
        EXPECT_EQ(said(*this, "events ", " left in the console"), left);
        expect_mode_as_before();
    }
};

// Ends the wait whatever came before it; typed after a key, it shows whether that key did.
constexpr const char* letter = "x";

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
        // In one piece, so that Wine's console makes the records of both keys at once.
        run.type(std::string(key.bytes) + letter);
        // The wait took the key's press and nothing more: its release and the letter are left.
        run.expect_normal_end("3");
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
        // The press ended the run; its release is left.
        ASSERT_EQ(said(run, "events ", " left after key 1"), "1");
        run.expect_normal_end("1");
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
        // Taken, press and release, and the run goes on until a key that counts.
        ASSERT_EQ(said(run, "events ", " left after key 1"), "0");
        EXPECT_FALSE(run.ends_within(0ms));
        run.type(letter);
        run.expect_normal_end("1"); // the letter's release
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
