// The closing key wait, end to end: the program on a pseudo-terminal that is its controlling
// terminal, the dimensions typed at their prompts, then keys as a user presses them.

#include "support/program.h"
#include "support/pseudo_terminal.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::PseudoTerminal;
using Session = PseudoTerminal::Session;

// The two prompts and the closing text as the screen shows them, after their line breaks.
const std::string radius_prompt =
    test_support::after_line_break(test_support::texts::radius_prompt);
const std::string height_prompt =
    test_support::after_line_break(test_support::texts::height_prompt);
const std::string closing = test_support::after_line_break(test_support::texts::closing);

constexpr auto limit = 10s;           // for anything the program is expected to do
constexpr auto still_waiting = 300ms; // long enough to see that a key did not end the wait

// What the terminal sends for a letter outside ASCII: UTF-8, as a terminal in a UTF-8 locale
// says with IUTF8, or one byte of a code page.
enum class Encoding { utf8, single_byte };

// A new terminal, with settings of its own (VMIN 4, VTIME 2, no ECHOCTL) that a restore to some
// standard mode would lose.
termios own_settings(termios mode, Encoding encoding)
{
    mode.c_cc[VMIN] = 4;
    mode.c_cc[VTIME] = 2;
    mode.c_lflag &= ~tcflag_t{ECHOCTL};
    if (encoding == Encoding::utf8) {
        mode.c_iflag |= IUTF8;
    } else {
        mode.c_iflag &= ~tcflag_t{IUTF8};
    }
    return mode;
}

struct Terminal : PseudoTerminal
{
    explicit Terminal(Encoding encoding = Encoding::utf8) : before(own_settings(mode(), encoding))
    {
        set_mode(before);
    }
    const termios before; // the mode that the run must leave as it found it
};

void expect_mode(const termios& actual, const termios& expected)
{
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_TRUE(
        std::equal(std::begin(actual.c_cc), std::end(actual.c_cc), std::begin(expected.c_cc)));
}

// Starts the program and types the radius and then `height_line` at their prompts, until the
// closing text is shown.
void reach_closing(PseudoTerminal& terminal, Session session = Session::led,
                   const std::string& height_line = "4\n")
{
    terminal.start(test_support::program_command(), session);
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("2.5\n");
    ASSERT_TRUE(terminal.shows(height_prompt, limit));
    terminal.type(height_line);
    ASSERT_TRUE(terminal.shows(closing, limit));
}

// As a user sees it: the closing text, and the terminal's line input off while the wait runs.
void reach_the_wait(PseudoTerminal& terminal, Session session = Session::led)
{
    ASSERT_NO_FATAL_FAILURE(reach_closing(terminal, session));
    ASSERT_TRUE(terminal.line_input_off_within(limit));
}

// A normal end: exit status 0, the terminal's mode as before and none of the keys left on it
// but `left_for_the_shell`.
void expect_normal_end(Terminal& terminal, const std::string& left_for_the_shell = "")
{
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), 0);
    EXPECT_EQ(terminal.exit_status(), 0);
    expect_mode(terminal.mode(), terminal.before);
    EXPECT_EQ(terminal.unread_input(), left_for_the_shell);
}

// `key` typed ends the run normally, and nothing after the closing text is shown.
void expect_key_ends_the_run_unechoed(Terminal& terminal, const std::string& key = "x")
{
    terminal.type(key);
    expect_normal_end(terminal);
    EXPECT_EQ(terminal.shown_after(closing), "");
}

// The program started by a shell script that redirects its streams; "$0" "$@" is the program.
std::vector<std::string> through_shell(const char* script)
{
    std::vector<std::string> command = {"/bin/sh", "-c", script};
    const auto& program = test_support::program_command();
    command.insert(command.end(), program.begin(), program.end());
    return command;
}

struct Key
{
    const char* name;
    std::string bytes;
};

const Key ending_keys[] = {
    {"a letter", "x"},
    {"a Russian letter in UTF-8", "\xD0\xB4"},
    {"a character of four bytes in UTF-8", "\xF0\x9F\x98\x80"},
    {"Enter", "\r"},
    {"Esc", "\x1B"},
    {"F1 (xterm)", "\x1BOP"},
    {"F1 (VT220)", "\x1B[11~"},
    {"F1 (Linux console)", "\x1B[[A"},
    {"cursor up", "\x1B[A"},
    {"Ctrl+cursor up", "\x1B[1;5A"},
    {"Alt+x", "\x1Bx"},
    {"Alt+cursor up", "\x1B\x1B[A"},
    // The signal and flow control keys are ordinary keys during the wait.
    {"Ctrl+C", "\x03"},
    {"Ctrl+\\", "\x1C"},
    {"Ctrl+Z", "\x1A"},
    {"Ctrl+S", "\x13"},
};

TEST(KeyWait, AKeyEndsTheRunNormallyWithNothingEchoedOrLeftBehind)
{
    for (const Key& key : ending_keys) {
        SCOPED_TRACE(key.name);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        expect_key_ends_the_run_unechoed(terminal, key.bytes);
    }
}

TEST(KeyWait, OnATerminalInACodePageEachByteIsAKey)
{
    // Code page 866 sends ф as the one byte 0xE4, which in UTF-8 would begin a character of three
    // and take the key typed next with it.
    Terminal terminal(Encoding::single_byte);
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    terminal.type("\xE4x");
    expect_normal_end(terminal, "x");
    EXPECT_EQ(terminal.shown_after(closing), "");
}

TEST(KeyWait, TheKeypadCentreKeyDoesNotEndTheWait)
{
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    terminal.type("\x1B[E");    // xterm
    terminal.type("\x1BOE");    // xterm with an application keypad
    terminal.type("\x1B[G");    // the Linux console
    terminal.type("\x1B[1;5E"); // xterm, with Ctrl held
    EXPECT_FALSE(terminal.ends_within(still_waiting));
    terminal.type("x");
    expect_normal_end(terminal);
}

TEST(KeyWait, AKeyTypedAheadEndsTheWaitAtOnce)
{
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_closing(terminal, Session::led, "4\nx"));
    expect_normal_end(terminal);
}

TEST(KeyWait, TheRestOfTheDimensionLineDoesNotEndTheWait)
{
    Terminal terminal;
    terminal.start(test_support::program_command());
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("2.5 4 7\n");
    ASSERT_TRUE(terminal.shows(closing, limit));
    EXPECT_FALSE(terminal.ends_within(still_waiting));
    terminal.type("x");
    expect_normal_end(terminal);
}

TEST(KeyWait, OutputThatFailsStillLeavesTheWait)
{
    // Standard output is a pipe whose reader is gone, so every write fails; were the program
    // killed by the broken pipe, it would never turn the terminal's line input off.
    Terminal terminal;
    terminal.start(through_shell("\"$0\" \"$@\" | :"));
    terminal.type("2.5\n4\n");
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.type("x");
    expect_normal_end(terminal);
}

TEST(KeyWait, ClosedStandardInputIsNotReadFromTheTerminal)
{
    // Without standard input the reads fail at once and the run goes on to the wait untyped.
    Terminal terminal;
    terminal.start(through_shell("exec \"$0\" \"$@\" <&-"));
    ASSERT_TRUE(terminal.shows(closing, limit));
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.type("x");
    expect_normal_end(terminal);
}

TEST(KeyWait, ASignalDuringTheWaitEndsTheProcessWithTheModeRestored)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        terminal.send_signal(signal);
        ASSERT_TRUE(terminal.ends_within(limit));
        EXPECT_EQ(terminal.signal(), signal);
        expect_mode(terminal.mode(), terminal.before);
    }
}

TEST(KeyWait, AHangUpEndsTheWait)
{
    // As under nohup: the hang-up signal is ignored, so only the terminal's end of input is left.
    Terminal terminal;
    std::signal(SIGHUP, SIG_IGN);
    terminal.start(test_support::program_command());
    std::signal(SIGHUP, SIG_DFL);
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("2.5 4\n");
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.hang_up();
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), 0);
    EXPECT_EQ(terminal.exit_status(), 0);
}

// A stop during the wait and how the shell treats the terminal's mode meanwhile. Only a job is
// stopped by SIGTSTP: the kernel leaves a process group that no shell controls running.
struct Stop
{
    const char* name;
    int signal;
    Session session;
    bool shell_restores_mode; // as bash does; a shell that does not leaves the job's mode
};

const Stop stops[] = {
    {"SIGTSTP, the shell restoring the mode", SIGTSTP, Session::foreground_job, true},
    {"SIGSTOP, the shell restoring the mode", SIGSTOP, Session::foreground_job, true},
    {"SIGSTOP, the shell leaving the mode", SIGSTOP, Session::foreground_job, false},
    {"SIGSTOP to a session's leader", SIGSTOP, Session::led, true},
};

TEST(KeyWait, AfterAStopAndAContinueOneKeyEndsTheWaitUnechoed)
{
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal, stop.session));
        // Twice: the handling of a stop is the same the second time.
        for (int round = 0; round < 2; ++round) {
            terminal.send_signal(stop.signal);
            ASSERT_TRUE(terminal.stopped_within(limit));
            if (stop.signal == SIGTSTP) {
                // Given back before the stop, as the shell expects to find it.
                expect_mode(terminal.mode(), terminal.before);
            }
            if (stop.shell_restores_mode) {
                terminal.set_mode(terminal.before);
            }
            ASSERT_TRUE(terminal.continue_in_foreground(limit));
            ASSERT_TRUE(terminal.line_input_off_within(limit));
        }
        expect_key_ends_the_run_unechoed(terminal);
    }
}

TEST(KeyWait, AJobContinuedInTheBackgroundLeavesTheShellsModeAlone)
{
    // As bg does: continued without the terminal, the job reads it, SIGTTIN stops it again, and
    // only fg brings the wait back.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal, Session::foreground_job));
    terminal.send_signal(SIGTSTP);
    ASSERT_TRUE(terminal.stopped_within(limit));
    terminal.send_signal(SIGCONT);
    ASSERT_TRUE(terminal.stopped_within(limit));
    expect_mode(terminal.mode(), terminal.before);
    ASSERT_TRUE(terminal.continue_in_foreground(limit));
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    expect_key_ends_the_run_unechoed(terminal);
}

// SIGTSTP where it stops nothing: the wait goes on in its own mode.
struct NoStop
{
    const char* name;
    Session session;
    bool ignored; // by the program from its start
};

const NoStop no_stops[] = {
    // The kernel does not stop a session's leader, whose process group is orphaned: the mode given
    // back for the stop must be taken again at once.
    {"a session's leader", Session::led, false},
    {"a job that ignores SIGTSTP", Session::foreground_job, true},
};

TEST(KeyWait, ASigtstpThatStopsNothingLeavesTheWaitInItsMode)
{
    for (const NoStop& no_stop : no_stops) {
        SCOPED_TRACE(no_stop.name);
        Terminal terminal;
        std::signal(SIGTSTP, no_stop.ignored ? SIG_IGN : SIG_DFL);
        reach_the_wait(terminal, no_stop.session);
        std::signal(SIGTSTP, SIG_DFL); // for the tests after this one, whatever happened
        ASSERT_FALSE(HasFatalFailure());
        terminal.send_signal(SIGTSTP);
        EXPECT_FALSE(terminal.stopped_within(still_waiting));
        ASSERT_TRUE(terminal.line_input_off_within(limit));
        expect_key_ends_the_run_unechoed(terminal);
    }
}

TEST(KeyWait, AReadOfTheTerminalThatFailsEndsTheWait)
{
    // A background job that ignores SIGTTIN gets EIO for each read of its terminal, those of the
    // dimensions and the wait's alike; with SIGTTOU ignored it may set the wait's mode.
    Terminal terminal;
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
    terminal.start(test_support::program_command(), Session::background_job);
    std::signal(SIGTTIN, SIG_DFL);
    std::signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(terminal.shows(closing, limit));
    expect_normal_end(terminal);
}

TEST(KeyWait, WithoutAControllingTerminalTheRunEndsAfterTheClosingText)
{
    // The standard streams are a terminal, but not one the process may take for its keyboard.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_closing(terminal, Session::without_terminal));
    expect_normal_end(terminal);
}

} // namespace
