// The closing key wait, end to end: the program on a pseudo-terminal that is its controlling
// terminal, the dimensions typed at their prompts, then keys as a user presses them. A case of
// the suite NativeKeyWait holds for a program of native code only, not under Node.

#include "support/program.h"
#include "support/pseudo_terminal.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::expect_mode;
using test_support::failed_input;
using test_support::lost_output;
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

// A new terminal, with settings of its own (VMIN 4, VTIME 2, no ECHOCTL, and `input_flags`) that
// a restore to some standard mode would lose.
termios own_settings(termios mode, Encoding encoding, tcflag_t input_flags)
{
    mode.c_iflag |= input_flags;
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
    explicit Terminal(Encoding encoding = Encoding::utf8, tcflag_t input_flags = 0)
        : before(own_settings(mode(), encoding, input_flags))
    {
        set_mode(before);
    }
    const termios before; // the mode that the run must leave as it found it
};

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

// An end of the program's own: exit status `status`, the terminal's mode as before and none of
// the keys left on it but `left_for_the_shell`.
void expect_end(Terminal& terminal, int status, const std::string& left_for_the_shell = "")
{
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), 0);
    EXPECT_EQ(terminal.exit_status(), status);
    expect_mode(terminal.mode(), terminal.before);
    EXPECT_EQ(terminal.unread_input(), left_for_the_shell);
}

// A normal end: exit status 0, and the rest as above.
void expect_normal_end(Terminal& terminal, const std::string& left_for_the_shell = "")
{
    expect_end(terminal, 0, left_for_the_shell);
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

// Bytes that arrive as one burst, typed quickly or pasted: a key ends where its grammar ends it,
// whatever its length, and what follows is the shell's. Each burst ends with "a", which is left
// behind when the bytes before it made a key that ended the wait, and ends the wait itself when
// they made a key that is passed over.
struct Burst
{
    const char* name;
    std::string bytes;
    std::string left_for_the_shell;
};

const Burst bursts[] = {
    {"ESC O and a byte outside the parameters", "\x1BO/a", "a"},
    {"a control byte after ESC [",
     "\x1B[\x1F"
     "a",
     "a"},
    {"a parameter after an intermediate", "\x1B[ 0a", "a"},
    {"the centre key with a two-digit modifier", "\x1B[1;10Ea", ""},
    {"the centre key with Alt and Ctrl", "\x1B[1;9Ea", ""},
    {"the centre key's form with a colon", "\x1B[1;:Ea", "a"},
    {"the centre key's form with another first parameter", "\x1B[123Ea", "a"},
    {"the centre key's form with a private parameter", "\x1B[1<5Ea", "a"},
    {"the centre key's form with two separators", "\x1B[1;;5Ea", "a"},
    {"a long centre key", "\x1B[1;55555555555Ea", ""},
    {"a key in kitty's protocol", "\x1B[1089::1092;5:1;1092ua", "a"},
    {"SS3 with 20 parameter bytes", "\x1BO" + std::string(20, '1') + "Pa", "a"},
    {"a control sequence of 10,000 bytes", "\x1B[" + std::string(9997, '1') + "~a", "a"},
};

TEST(KeyWait, AKeyInABurstEndsWhereItsGrammarEndsIt)
{
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.name);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        terminal.type(burst.bytes);
        expect_normal_end(terminal, burst.left_for_the_shell);
    }
}

// Input translations that would drop or change a key's bytes are off during the wait.
struct Translation
{
    const char* name;
    tcflag_t flag;
    Encoding encoding;
    std::string key;
};

const Translation translations[] = {
    {"IGNCR, which drops Enter", IGNCR, Encoding::utf8, "\r"},
    {"ISTRIP, which breaks a UTF-8 letter in two", ISTRIP, Encoding::utf8, "\xD0\xB4"},
    {"PARMRK, which doubles the byte 0xFF", PARMRK, Encoding::single_byte, "\xFF"},
};

TEST(KeyWait, InputTranslationsOfTheTerminalDoNotChangeTheKey)
{
    for (const Translation& translation : translations) {
        SCOPED_TRACE(translation.name);
        Terminal terminal(translation.encoding, translation.flag);
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        terminal.type(translation.key);
        expect_normal_end(terminal);
    }
}

TEST(KeyWait, TheKeypadCentreKeyDoesNotEndTheWait)
{
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    terminal.type("\x1B[E");    // xterm
    terminal.type("\x1BOE");    // xterm with an application keypad
    terminal.type("\x1B[G");    // the Linux console
    terminal.type("\x1B[1;5E"); // xterm, with Ctrl held
    ASSERT_TRUE(terminal.input_read_within(limit));
    EXPECT_FALSE(terminal.ends_within(still_waiting));
    terminal.type("x");
    expect_normal_end(terminal);
}

// Switches of the program over an idle stretch of the wait, with a margin for the odd one.
void expect_no_timer(PseudoTerminal& terminal, const char* when)
{
    const long before = terminal.context_switches();
    std::this_thread::sleep_for(1s);
    EXPECT_LE(terminal.context_switches() - before, 3) << when;
}

// Native only: Node's wait tries the terminal again after each short pause, which wakes it.
TEST(NativeKeyWait, AnIdleWaitSleepsUntilAKeyComes)
{
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    ASSERT_TRUE(terminal.input_read_within(limit));
    expect_no_timer(terminal, "at the start of the wait");
    terminal.type("\x1B[1;5E"); // passed over, and complete: no pause to wait for
    ASSERT_TRUE(terminal.input_read_within(limit));
    expect_no_timer(terminal, "after a key passed over");
    terminal.type("x");
    expect_normal_end(terminal);
}

TEST(KeyWait, SignalsDoNotHoldBackALoneEsc)
{
    // The pause that tells a lone Esc from a sequence is measured from the Esc: a continue
    // (SIGCONT) every 30 ms, each of which interrupts the wait, does not make it begin anew.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    terminal.type("\x1B");
    const auto signals_end = std::chrono::steady_clock::now() + 2s;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < signals_end) {
        terminal.send_signal(SIGCONT);
        ended = terminal.ends_within(30ms);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(terminal.exit_status(), 0);
    expect_mode(terminal.mode(), terminal.before);
}

TEST(KeyWait, ASequenceWithAShortGapInsideIsStillOneKey)
{
    // Over a slow link the bytes of one key may come some milliseconds apart, well within the
    // pause: they still make one key and leave nothing for the shell. A try whose gap the loaded
    // machine stretched towards the pause shows nothing, and is made again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        const auto first_part = std::chrono::steady_clock::now();
        terminal.type("\x1B[");
        std::this_thread::sleep_for(10ms);
        terminal.type("A");
        if (std::chrono::steady_clock::now() - first_part < 50ms) {
            expect_normal_end(terminal);
            return;
        }
    }
    FAIL() << "no try typed the two parts within 50 ms";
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
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    ASSERT_TRUE(terminal.input_read_within(limit));
    EXPECT_FALSE(terminal.ends_within(still_waiting));
    terminal.type("x");
    expect_normal_end(terminal);
}

// The program started by a shell script that redirects its streams, the dimensions typed on the
// terminal unless the script gives them, then a key pressed in the wait.
struct Redirection
{
    const char* name;
    std::string script;
    std::string typed;
    std::string key;
    int status;
};

void expect_the_wait_after(const Redirection& redirection)
{
    Terminal terminal;
    terminal.start(through_shell(redirection.script.c_str()));
    terminal.type(redirection.typed);
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.type(redirection.key);
    expect_end(terminal, redirection.status);
}

TEST(KeyWait, WithRedirectedStreamsTheWaitStillReadsTheTerminalAndGivesItsModeBack)
{
    const std::string file =
        testing::TempDir() + "key_wait_file_size_limit_" + std::to_string(::getpid());
    // Standard input a pipe at its end, standard output and error not the terminal: only the wait
    // itself can restore the terminal's mode, and it must not watch standard input, which is
    // always readable, so that a lone Esc would never see its pause.
    const std::string all_redirected = "printf '2.5\\n4\\n' | exec \"$0\" \"$@\" >/dev/null 2>&1";
    const Redirection redirections[] = {
        // Every write fails; were the program killed by the broken pipe, it would never turn the
        // terminal's line input off.
        {"output to a pipe whose reader is gone", "\"$0\" \"$@\" | :", "2.5\n4\n", "x", 0},
        // Each write fails, and none may end the process (SIGXFSZ) before its wait.
        {"output to a file that may not grow (ulimit -f 0)",
         "ulimit -f 0; exec \"$0\" \"$@\" >'" + file + "'", "2.5\n4\n", "x", lost_output},
        {"every stream redirected, then a letter", all_redirected, "", "x", 0},
        {"every stream redirected, then a lone Esc", all_redirected, "", "\x1B", 0},
    };
    for (const Redirection& redirection : redirections) {
        SCOPED_TRACE(redirection.name);
        expect_the_wait_after(redirection);
    }
    EXPECT_TRUE(std::filesystem::is_empty(file));
    std::filesystem::remove(file);
}

// Native only: Node opens /dev/null in place of a closed standard input.
TEST(NativeKeyWait, ClosedStandardInputIsNotReadFromTheTerminal)
{
    // Without standard input the reads fail at once (EBADF) and the run goes on to the wait
    // untyped.
    Terminal terminal;
    terminal.start(through_shell("exec \"$0\" \"$@\" <&-"));
    ASSERT_TRUE(terminal.shows(closing, limit));
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.type("x");
    expect_end(terminal, failed_input);
}

// `signal` sent to a program in its wait ends it by that signal, with the terminal's mode back.
void expect_signal_ends_the_wait(Terminal& terminal, int signal)
{
    terminal.send_signal(signal);
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), signal);
    expect_mode(terminal.mode(), terminal.before);
}

TEST(KeyWait, ASignalDuringTheWaitEndsTheProcessWithTheModeRestored)
{
    // A few of the usual ones, and those that a list of the usual ones forgets.
    std::vector<int> signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGIO, SIGPWR, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    for (const int signal : signals) {
        SCOPED_TRACE(signal);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        expect_signal_ends_the_wait(terminal, signal);
    }
}

TEST(NativeKeyWait, SigusrOneOrARealTimeSignalDuringTheWaitEndsTheProcessWithTheModeRestored)
{
    // Those that Node keeps for itself (SIGUSR1 opens its inspector) or cannot catch (the
    // real-time ones): for the native program alone. Up to the last but two, the last that qemu's
    // user-mode emulation, which runs the ARM build's tests, can send.
    for (const int signal : {SIGUSR1, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX - 2}) {
        SCOPED_TRACE(signal);
        Terminal terminal;
        ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
        expect_signal_ends_the_wait(terminal, signal);
    }
}

TEST(KeyWait, ASignalWithEveryStandardStreamRedirectedEndsTheWaitWithTheModeRestored)
{
    // The terminal is none of the three streams: no one but the wait knows its mode.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        Terminal terminal;
        terminal.start(through_shell("exec \"$0\" \"$@\" </dev/null >/dev/null 2>&1"));
        ASSERT_TRUE(terminal.line_input_off_within(limit));
        expect_signal_ends_the_wait(terminal, signal);
    }
}

TEST(KeyWait, AHangUpDuringTheWaitEndsTheProcessByItsSignal)
{
    // The terminal is gone: its mode can no longer be given back, nor need it be.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal));
    terminal.hang_up();
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), SIGHUP);
}

// Native only: Node's listener for the hang-up takes the place of nohup's ignoring it.
TEST(NativeKeyWait, AHangUpEndsTheWait)
{
    // As under nohup: the hang-up signal is ignored, so only the terminal's end of input is left,
    // for the session's leader and for a job, which the hang-up does not continue.
    for (const Session session : {Session::led, Session::foreground_job}) {
        SCOPED_TRACE(session == Session::led ? "a session's leader" : "a job");
        Terminal terminal;
        std::signal(SIGHUP, SIG_IGN);
        terminal.start(test_support::program_command(), session);
        std::signal(SIGHUP, SIG_DFL);
        ASSERT_TRUE(terminal.shows(radius_prompt, limit));
        terminal.type("2.5 4\n");
        ASSERT_TRUE(terminal.line_input_off_within(limit));
        terminal.hang_up();
        ASSERT_TRUE(terminal.ends_within(limit));
        EXPECT_EQ(terminal.signal(), 0);
        EXPECT_EQ(terminal.exit_status(), 0);
    }
}

// Job control, in the cases from here to the failing calls: the native program's only, as Node's
// wait neither gives the mode back at a stop nor takes the terminal again at a continue.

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

TEST(NativeKeyWait, AfterAStopAndAContinueOneKeyEndsTheWaitUnechoed)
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

TEST(NativeKeyWait, AJobContinuedInTheBackgroundLeavesTheShellsModeAlone)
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

TEST(NativeKeyWait, AJobThatIgnoresSigttinEndsItsWaitWhenContinuedInTheBackground)
{
    // There its read of the terminal fails (EIO) instead of stopping it: the wait ends, and the
    // mode stays as the stop gave it back.
    Terminal terminal;
    std::signal(SIGTTIN, SIG_IGN);
    reach_the_wait(terminal, Session::foreground_job);
    std::signal(SIGTTIN, SIG_DFL);
    ASSERT_FALSE(HasFatalFailure());
    terminal.send_signal(SIGTSTP);
    ASSERT_TRUE(terminal.stopped_within(limit));
    terminal.send_signal(SIGCONT);
    expect_normal_end(terminal);
}

// The mode a shell such as bash holds while it reads its next command: its own line editing, no
// echo by the terminal.
termios shell_reading(termios mode)
{
    mode.c_lflag &= ~tcflag_t{ICANON | ECHO};
    mode.c_cc[VMIN] = 1;
    return mode;
}

// The program with its dimensions from a file and its output to another, as a job started in the
// background reaches its wait.
std::vector<std::string> started_in_the_background()
{
    return through_shell("exec \"$0\" \"$@\" </dev/null >/dev/null");
}

TEST(NativeKeyWait, AJobStartedInTheBackgroundWaitsForTheForeground)
{
    // As "figures-demo < in.txt > /dev/null &", then fg: the wait's change of the mode stops the
    // job until the fg, and the mode it restores is the one the shell gives it there, not the
    // shell's own while it read the fg.
    Terminal terminal;
    const termios shell_mode = shell_reading(terminal.before);
    terminal.set_mode(shell_mode);
    terminal.start(started_in_the_background(), Session::background_job);
    ASSERT_TRUE(terminal.stopped_within(limit));
    expect_mode(terminal.mode(), shell_mode);
    terminal.set_mode(terminal.before);
    ASSERT_TRUE(terminal.continue_in_foreground(limit));
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    terminal.type("x");
    expect_normal_end(terminal);
}

// How a job comes to be in the background during its wait.
struct Background
{
    const char* name;
    bool started_there;
};

const Background backgrounds[] = {
    {"stopped and continued there (kill -TSTP, then bg)", false},
    {"started there", true},
};

TEST(NativeKeyWait, ASignalThatEndsAJobInTheBackgroundLeavesTheShellsModeAlone)
{
    for (const Background& background : backgrounds) {
        SCOPED_TRACE(background.name);
        Terminal terminal;
        if (background.started_there) {
            terminal.start(started_in_the_background(), Session::background_job);
        } else {
            ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal, Session::foreground_job));
            terminal.send_signal(SIGTSTP);
            ASSERT_TRUE(terminal.stopped_within(limit));
            terminal.send_signal(SIGCONT); // its read of the terminal stops it again (SIGTTIN)
        }
        ASSERT_TRUE(terminal.stopped_within(limit));
        const termios shell_mode = shell_reading(terminal.before);
        terminal.set_mode(shell_mode);
        // As kill %1: the signal, then a continue, so that a stopped job takes it.
        terminal.send_signal(SIGTERM);
        terminal.send_signal(SIGCONT);
        ASSERT_TRUE(terminal.ends_within(limit));
        EXPECT_EQ(terminal.signal(), SIGTERM);
        expect_mode(terminal.mode(), shell_mode);
    }
}

TEST(NativeKeyWait, AContinueRightAfterAStopIsNotLost)
{
    // Each pair a stop and, some microseconds later, a continue: however the two meet the stop's
    // handling, the job goes on. Its shell is held meanwhile, so that it does not take the
    // terminal at a stop and the job stays in the foreground.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(terminal, Session::foreground_job));
    terminal.signal_shell(SIGSTOP);
    for (int pair = 0; pair < 100; ++pair) {
        SCOPED_TRACE(pair);
        terminal.send_signal(SIGTSTP);
        const auto gap = std::chrono::steady_clock::now() + std::chrono::microseconds(pair);
        while (std::chrono::steady_clock::now() < gap) {
        }
        terminal.send_signal(SIGCONT);
        std::this_thread::sleep_for(1ms); // for the stop's handling to end
        const auto running_by = std::chrono::steady_clock::now() + limit;
        while (terminal.program_stopped() && std::chrono::steady_clock::now() < running_by) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(terminal.program_stopped());
    }
    terminal.signal_shell(SIGCONT);
    ASSERT_TRUE(terminal.line_input_off_within(limit));
    expect_key_ends_the_run_unechoed(terminal);
}

// SIGTSTP where it stops nothing: the wait goes on in its own mode.
// How the program holds SIGTSTP from its start.
enum class Held { not_at_all, ignored, blocked };

struct NoStop
{
    const char* name;
    Session session;
    Held held;
};

const NoStop no_stops[] = {
    // The kernel does not stop a session's leader, whose process group is orphaned: the mode given
    // back for the stop must be taken again at once.
    {"a session's leader", Session::led, Held::not_at_all},
    {"a job that ignores SIGTSTP", Session::foreground_job, Held::ignored},
    {"a job that blocks SIGTSTP", Session::foreground_job, Held::blocked},
};

// SIGTSTP held by this process, and so by the program it starts, while it lives.
class TstpHeld
{
public:
    explicit TstpHeld(Held held)
    {
        std::signal(SIGTSTP, held == Held::ignored ? SIG_IGN : SIG_DFL);
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        ::sigprocmask(held == Held::blocked ? SIG_BLOCK : SIG_UNBLOCK, &tstp, &mask_);
    }
    ~TstpHeld()
    {
        std::signal(SIGTSTP, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }
    TstpHeld(const TstpHeld&) = delete;
    TstpHeld& operator=(const TstpHeld&) = delete;

private:
    sigset_t mask_{};
};

TEST(NativeKeyWait, ASigtstpThatStopsNothingLeavesTheWaitInItsMode)
{
    for (const NoStop& no_stop : no_stops) {
        SCOPED_TRACE(no_stop.name);
        Terminal terminal;
        {
            const TstpHeld held(no_stop.held);
            reach_the_wait(terminal, no_stop.session);
        }
        ASSERT_FALSE(HasFatalFailure());
        terminal.send_signal(SIGTSTP);
        EXPECT_FALSE(terminal.stopped_within(still_waiting));
        ASSERT_TRUE(terminal.line_input_off_within(limit));
        expect_key_ends_the_run_unechoed(terminal);
    }
}

// A background job that its changes of the terminal's mode do not stop (SIGTTOU ignored).
struct Unstopped
{
    const char* name;
    bool reads_ignored; // SIGTTIN too
    bool redirected;    // dimensions from a file, output to another
    int status;
};

const Unstopped unstopped[] = {
    // Its reads of the dimensions get EIO.
    {"ignoring SIGTTIN and SIGTTOU", true, false, failed_input},
    // Its wait must not read the terminal, which would stop it.
    {"ignoring SIGTTOU only", false, true, 0},
};

TEST(NativeKeyWait, ABackgroundJobThatIsNotStoppedLeavesTheTerminalAlone)
{
    // Its wait, which nothing stops until a fg, returns at once: the terminal is the shell's. Its
    // exit status tells whether its reads failed.
    for (const Unstopped& job : unstopped) {
        SCOPED_TRACE(job.name);
        Terminal terminal;
        std::signal(SIGTTIN, job.reads_ignored ? SIG_IGN : SIG_DFL);
        std::signal(SIGTTOU, SIG_IGN);
        terminal.start(job.redirected ? started_in_the_background()
                                      : test_support::program_command(),
                       Session::background_job);
        std::signal(SIGTTIN, SIG_DFL);
        std::signal(SIGTTOU, SIG_DFL);
        if (!job.redirected) {
            ASSERT_TRUE(terminal.shows(closing, limit));
        }
        expect_end(terminal, job.status);
    }
}

TEST(NativeKeyWait, ABackgroundJobNumberedBelowTheForegroundLeavesTheTerminalAlone)
{
    // A job started before the one in the foreground has the lower process group id, and ignores
    // SIGTTOU: only the terminal's foreground group itself may take the terminal.
    Terminal terminal;
    terminal.start(through_shell("set -m; (trap '' TTOU; sleep 0.2; \"$0\" \"$@\" </dev/null "
                                 ">/dev/null; echo \"ended $?\") & head -n 1 >/dev/null; wait"));
    ASSERT_TRUE(terminal.shows("ended 0", limit));
    expect_mode(terminal.mode(), terminal.before);
    terminal.type("\n");
    ASSERT_TRUE(terminal.ends_within(limit));
}

// A call of the wait's that fails, by a preload that makes it fail from the start, with an errno
// that it may give.
struct FailingCall
{
    const char* point; // libfiu's name of the call's failure point
    int error;
};

const FailingCall failing_calls[] = {
    // The open of /dev/tty: without a keyboard the standard streams, the terminal too, are not
    // read instead.
    {"posix/io/oc/open", ENXIO},
    {"posix/terminal/tcdrain", EIO},
    {"posix/terminal/tcgetattr", EIO},
    {"posix/terminal/tcsetattr", EIO},
    // No handler would give the mode back at a signal: the wait does not change it. Every call
    // fails, or only those that install a handler.
    {"posix/proc/sigaction", EFAULT},
    {"posix/proc/sigaction/install", EFAULT},
    {"posix/io/net/poll", ENOMEM},
};

// Native only: under Node the preloads would make Node's own calls fail.
TEST(NativeKeyWait, AFailingCallEndsTheWaitWithTheTerminalAsItWas)
{
#ifndef FAULT_PRELOADS
    GTEST_SKIP() << "this build has no fault injector: not a native build linked dynamically";
#else
    for (const FailingCall& call : failing_calls) {
        SCOPED_TRACE(call.point);
        std::vector<std::string> command = {"/usr/bin/env", "FIU_CTRL_FIFO=",
                                            std::string("FIU_ENABLE=enable name=") + call.point +
                                                ",failinfo=" + std::to_string(call.error),
                                            std::string("LD_PRELOAD=") + FAULT_PRELOADS};
        const auto& program = test_support::program_command();
        command.insert(command.end(), program.begin(), program.end());
        Terminal terminal;
        terminal.start(command);
        ASSERT_TRUE(terminal.shows(radius_prompt, limit));
        terminal.type("2.5\n4\n");
        ASSERT_TRUE(terminal.shows(closing, limit));
        expect_normal_end(terminal);
    }
#endif
}

TEST(KeyWait, WithoutAControllingTerminalTheRunEndsAfterTheClosingText)
{
    // The standard streams are a terminal, but not one the process may take for its keyboard.
    Terminal terminal;
    ASSERT_NO_FATAL_FAILURE(reach_closing(terminal, Session::without_terminal));
    expect_normal_end(terminal);
}

} // namespace
