// scripts/cp866 between a UTF-8 terminal and the program: the test's pseudo-terminal is the
// user's terminal, and the script gives the program a terminal of its own. The UTF-8 texts and
// the code page 866 bytes below are typed out from the code page's table, not made by a codec.

#include "support/proc_files.h"
#include "support/program.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::expect_mode;
using test_support::proc_text;
using test_support::PseudoTerminal;

constexpr auto limit = 10s;

const std::string script = CP866_SCRIPT;

// The session of the README, each line feed of the program's as `line_break`: the program writes
// CR LF, which its terminal makes CR CR LF, as any terminal does.
const std::string radius_prompt = "Введите радиус  ";
const std::string height_prompt = "        высоту  ";
const std::string closing = " Для выхода - нажмите клавишу";
std::string with_breaks(const std::string& text, const std::string& line_break)
{
    std::string broken;
    for (const char c : text) {
        broken += c == '\n' ? line_break : std::string(1, c);
    }
    return broken;
}
std::string results(const std::string& line_break)
{
    return with_breaks("\n\tПлощадь основания 19.635"
                       "\n\tОбъем             26.1799"
                       "\nРассмотрим u как указатель на цилиндр"
                       "\nЦилиндр u"
                       "\n\tПлощадь основания 19.635"
                       "\n\tОбъем             78.5398"
                       "\n" +
                           closing,
                       line_break);
}
const std::string on_terminal = "\r\r\n";
const std::string name_on_terminal = on_terminal + "Конус u" + on_terminal;

// A UTF-8 terminal of the user's, with settings of its own that the script must give back and
// pass on: Backspace sends ^H, and VMIN and VTIME that a raw mode changes.
struct Terminal : PseudoTerminal
{
    Terminal() : before(own_settings(mode())) { set_mode(before); }
    static termios own_settings(termios mode)
    {
        mode.c_iflag |= IUTF8;
        mode.c_cc[VERASE] = '\b';
        mode.c_cc[VMIN] = 4;
        mode.c_cc[VTIME] = 2;
        return mode;
    }
    const termios before;
};

// The run ends with `status` (128+N for a signal N, as a shell reports it) and the user's
// terminal has its mode back.
void expect_end(Terminal& terminal, int status)
{
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), 0);
    EXPECT_EQ(terminal.exit_status(), status);
    expect_mode(terminal.mode(), terminal.before);
}

std::vector<std::string> converted(std::vector<std::string> command)
{
    command.insert(command.begin(), script);
    return command;
}

// `command` through the script, run by its interpreter itself, found once: a launcher in between,
// such as pyenv's shim, may hold a closed descriptor's number with a file of its own, and runs
// children of its own before the script starts.
std::vector<std::string> converted_by_interpreter(const std::vector<std::string>& command)
{
    static const std::string python =
        test_support::run_command({"python3", "-c", "import sys; print(sys.executable, end='')"},
                                  "")
            .output;
    auto through_script = converted(command);
    through_script.insert(through_script.begin(), python);
    return through_script;
}

std::vector<std::string> converted_program()
{
    return converted(test_support::program_command());
}

// Typed as a user would, each number at its prompt, Backspace over a Russian letter in the
// radius: the program's terminal erases its one byte, as the UTF-8 terminal erased one letter.
TEST(Cp866Script, TheSessionReadsInUtf8AndTheKeyWaitEndsOnARussianLetter)
{
    Terminal terminal;
    terminal.start(converted_program());
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("2.ж\b5\r");
    ASSERT_TRUE(terminal.shows(height_prompt, limit));
    terminal.type("4\r");
    ASSERT_TRUE(terminal.shows(closing, limit));
    const std::string shown = terminal.shown_after("");
    EXPECT_EQ(shown.substr(0, shown.find(closing) + closing.size()),
              name_on_terminal + radius_prompt + "2.ж\b \b5\r\n" + on_terminal + height_prompt +
                  "4\r\n" + results(on_terminal));
    terminal.type("ж");
    expect_end(terminal, 0);
}

TEST(Cp866Script, ARedirectedInputIsTheProgramsAndTheKeyWaitStillReadsTheTerminal)
{
    Terminal terminal;
    terminal.start({"/bin/sh", "-c", "exec \"$0\" \"$1\" < \"$2\"", script,
                    test_support::program_command().back(), DIMENSIONS_FILE});
    ASSERT_TRUE(terminal.shows(closing, limit));
    EXPECT_EQ(terminal.shown_after(""), name_on_terminal + radius_prompt + on_terminal +
                                            height_prompt + results(on_terminal));
    terminal.type("x");
    expect_end(terminal, 0);
}

// The session of a redirected run, in UTF-8: the program's CR LF as it wrote them.
const std::string redirected_session =
    with_breaks("\nКонус u\n" + radius_prompt + "\n" + height_prompt, "\r\n") + results("\r\n");

TEST(Cp866Script, WithoutATerminalTheOutputIsConverted)
{
    const auto outcome = test_support::run_command(converted_program(), "2.5\n4\n");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output, redirected_session);
}

// Reads `count` bytes from the terminal in the key wait's mode and shows them in hex.
std::vector<std::string> byte_reader(std::size_t count)
{
    return converted({"/bin/sh", "-c",
                      "stty raw -echo </dev/tty; echo ready; od -An -tx1 -N\"$0\" </dev/tty",
                      std::to_string(count)});
}

struct TypedKeys
{
    const char* name;
    std::vector<std::string> pieces; // typed one after another, with a pause between them
    std::string received;            // what a reader of the program's terminal gets, in hex
    bool rings;                      // whether the user's terminal rings its bell
};

const TypedKeys typed_keys[] = {
    {"a Russian letter", {"ж"}, " a6", false},
    {"capitals of both halves of the alphabet", {"ПР"}, " 8f 90", false},
    {"small letters of both halves", {"пр"}, " af e0", false},
    {"Ё and ё", {"Ёё"}, " f0 f1", false},
    {"ASCII, and a cursor key's escape sequence", {"x\x1B[A"}, " 78 1b 5b 41", false},
    {"a letter split between two reads", {"\xD0", "\xB6"}, " a6", false},
    {"a sign of three bytes split between three reads", {"\xE2", "\x84", "\x96"}, " fc", false},
    {"a character without a byte is dropped", {"€ж"}, " a6", true},
    {"a byte that is not UTF-8 is dropped", {"\xFF", "ж"}, " a6", true},
};

TEST(Cp866Script, TypedUtf8ReachesTheProgramsTerminalAsCodePage866)
{
    for (const auto& keys : typed_keys) {
        SCOPED_TRACE(keys.name);
        Terminal terminal;
        const auto count = std::count(keys.received.begin(), keys.received.end(), ' ');
        terminal.start(byte_reader(static_cast<std::size_t>(count)));
        ASSERT_TRUE(terminal.shows("ready\n", limit)) << terminal.shown_after("");
        for (const auto& piece : keys.pieces) {
            terminal.type(piece);
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(terminal.shows(keys.received + "\n", limit)) << terminal.shown_after("");
        EXPECT_EQ(terminal.shown_after("").find('\a') != std::string::npos, keys.rings);
        expect_end(terminal, 0);
    }
}

TEST(Cp866Script, CtrlCAtAPromptEndsTheProgramAsOnItsOwnTerminal)
{
    Terminal terminal;
    terminal.start(converted_program());
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("\x03");
    expect_end(terminal, 128 + SIGINT);
}

TEST(Cp866Script, ASignalToTheScriptReachesTheProgram)
{
    Terminal terminal;
    terminal.start(converted_program());
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.send_signal(SIGTERM);
    expect_end(terminal, 128 + SIGTERM);
}

TEST(Cp866Script, TheExitStatusComesBack)
{
    const struct
    {
        const char* name;
        std::vector<std::string> command;
        int status;
    } ends[] = {
        {"an exit", {"/bin/sh", "-c", "exit 3"}, 3},
        {"a signal", {"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {"a command that is not there", {"/nonexistent/program"}, 127},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        Terminal terminal;
        terminal.start(converted(end.command));
        expect_end(terminal, end.status);
    }
}

TEST(Cp866Script, TheWindowSizeIsPassedOnAndFollowsAResize)
{
    Terminal terminal;
    terminal.set_window_size(30, 100);
    terminal.start(converted({"/bin/sh", "-c",
                              "stty size; while [ \"$(stty size)\" = '30 100' ]; do sleep 0.01; "
                              "done; stty size"}));
    ASSERT_TRUE(terminal.shows("30 100", limit));
    terminal.set_window_size(20, 90);
    EXPECT_TRUE(terminal.shows("20 90", limit));
    expect_end(terminal, 0);
}

// Every signal whose default action ends a process, SIGKILL aside: one that a program is sent is
// passed on, and the program's end by it is the script's; one that tells of a fault or a limit
// of the script's own ends the script by it. Either way the user's terminal has its mode back.
// (SIGPIPE and SIGXFSZ are ignored by Python from its start: a write fails instead.)
TEST(Cp866Script, EverySignalThatWouldEndTheScriptGivesTheTerminalItsModeBack)
{
    const struct
    {
        int signal;
        bool passed_on;
    } signals[] = {
        {SIGHUP, true},   {SIGINT, true},   {SIGQUIT, true},   {SIGUSR1, true},   {SIGUSR2, true},
        {SIGALRM, true},  {SIGTERM, true},  {SIGSTKFLT, true}, {SIGVTALRM, true}, {SIGPROF, true},
        {SIGIO, true},    {SIGPWR, true},   {SIGRTMIN, true},  {SIGRTMAX, true},  {SIGILL, false},
        {SIGTRAP, false}, {SIGABRT, false}, {SIGBUS, false},   {SIGFPE, false},   {SIGSEGV, false},
        {SIGXCPU, false}, {SIGSYS, false},
    };
    for (const auto& sent : signals) {
        SCOPED_TRACE(sent.signal);
        Terminal terminal;
        terminal.start(converted_program());
        ASSERT_TRUE(terminal.shows(radius_prompt, limit));
        terminal.send_signal(sent.signal);
        ASSERT_TRUE(terminal.ends_within(limit));
        if (sent.passed_on) {
            EXPECT_EQ(terminal.signal(), 0);
            EXPECT_EQ(terminal.exit_status(), 128 + sent.signal);
        } else {
            EXPECT_EQ(terminal.signal(), sent.signal);
        }
        expect_mode(terminal.mode(), terminal.before);
    }
}

// A window closed or a connection dropped: the script leads its session, so it gets SIGHUP and
// SIGCONT, with no terminal left to set a mode on.
TEST(Cp866Script, AHangUpEndsItWithTheProgramsEnd)
{
    Terminal terminal;
    terminal.start(converted_program());
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.hang_up();
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.signal(), 0);
    EXPECT_EQ(terminal.exit_status(), 128 + SIGHUP);
}

// Shows the terminal's size, and again once it has changed, then reads two bytes in the key
// wait's mode and shows them in hex.
const std::vector<std::string> resized_then_byte_reader =
    converted({"/bin/sh", "-c",
               "stty size; while [ \"$(stty size)\" = '30 100' ]; do sleep 0.01; done; stty size; "
               "stty raw -echo; echo ready; od -An -tx1 -N2"});

// A stop from outside: kill -TSTP stops a job with the shell's mode on the terminal; SIGSTOP,
// which nothing sees, leaves the shell to set its own. Continued in the foreground, the job takes
// its own mode again. The script leading its session is in an orphaned process group, whose
// stop the kernel drops, and it goes on in its own mode. A resize after the stop is taken after
// it, so the new size shown says that the stop has been dealt with.
TEST(Cp866Script, AStopGivesTheShellItsModeAndADroppedStopKeepsTheScriptsMode)
{
    using Session = PseudoTerminal::Session;
    const struct
    {
        const char* name;
        Session session;
        int stop;
    } stops[] = {
        {"kill -TSTP of a job", Session::foreground_job, SIGTSTP},
        {"kill -STOP of a job", Session::foreground_job, SIGSTOP},
        {"kill -TSTP of a script that leads its session", Session::led, SIGTSTP},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name);
        Terminal terminal;
        terminal.set_window_size(30, 100);
        terminal.start(resized_then_byte_reader, stop.session);
        ASSERT_TRUE(terminal.shows("30 100", limit));
        terminal.send_signal(stop.stop);
        if (stop.session == Session::foreground_job) {
            ASSERT_TRUE(terminal.stopped_within(limit));
            if (stop.stop == SIGTSTP) {
                expect_mode(terminal.mode(), terminal.before);
            }
            terminal.set_mode(terminal.before); // as the shell's line editor would
            ASSERT_TRUE(terminal.continue_in_foreground(limit));
        }
        terminal.set_window_size(20, 90);
        ASSERT_TRUE(terminal.shows("20 90", limit));
        EXPECT_EQ(terminal.mode().c_lflag & (ICANON | ECHO | ISIG), 0U);
        ASSERT_TRUE(terminal.shows("ready\n", limit));
        terminal.type("ж!");
        EXPECT_TRUE(terminal.shows(" a6 21\n", limit)) << terminal.shown_after("20 90");
        EXPECT_EQ(terminal.shown_after("ready\n"), " a6 21\n");
        expect_end(terminal, 0);
    }
}

// A job stopped, continued in the background (bg) and ended there: the terminal's mode is the
// shell's own by then, and stays so; a change from the background would stop the script.
TEST(Cp866Script, AJobEndingInTheBackgroundLeavesTheShellsMode)
{
    Terminal terminal;
    terminal.start(converted_program(), PseudoTerminal::Session::foreground_job);
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.send_signal(SIGTSTP);
    ASSERT_TRUE(terminal.stopped_within(limit));
    termios shells = terminal.before;
    shells.c_cc[VERASE] = 0x7F;
    terminal.set_mode(shells);
    terminal.send_signal(SIGCONT);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (terminal.program_stopped()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(5ms);
    }
    terminal.send_signal(SIGTERM);
    ASSERT_TRUE(terminal.ends_within(limit));
    EXPECT_EQ(terminal.exit_status(), 128 + SIGTERM);
    expect_mode(terminal.mode(), shells);
}

// Started in the background (scripts/cp866 ... &, then fg), while the shell's line editor has its
// own mode on the terminal: the script waits for the fg to read the user's mode, which the
// program's terminal gets too, with its echo, and which comes back at the end.
TEST(Cp866Script, AJobStartedInTheBackgroundTakesTheModeOfItsForeground)
{
    Terminal terminal;
    termios editors = terminal.before;
    editors.c_lflag &= ~tcflag_t{ICANON | ECHO};
    terminal.set_mode(editors);
    terminal.start(converted_program(), PseudoTerminal::Session::background_job);
    ASSERT_TRUE(terminal.stopped_within(limit));
    terminal.set_mode(terminal.before); // as the shell does for the fg
    ASSERT_TRUE(terminal.continue_in_foreground(limit));
    ASSERT_TRUE(terminal.shows(radius_prompt, limit));
    terminal.type("2.5\r");
    ASSERT_TRUE(terminal.shows(height_prompt, limit));
    EXPECT_EQ(terminal.shown_after(radius_prompt), "2.5\r\n" + on_terminal + height_prompt);
    terminal.type("4\r");
    ASSERT_TRUE(terminal.shows(closing, limit));
    terminal.type("x");
    expect_end(terminal, 0);
}

void make_non_blocking(int fd)
{
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// The fields of /proc/PID/stat after the command's name, which ends with the last ')': the state
// first; none once the process has gone.
std::vector<std::string> stat_fields(pid_t pid)
{
    const std::string line = proc_text(pid, "stat");
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return {};
    }
    std::istringstream fields(line.substr(name_end + 1));
    return {std::istream_iterator<std::string>(fields), {}};
}

// The processor time that `pid` itself has used so far, user and system (its 14th and 15th
// fields, in clock ticks), without its children's.
double own_cpu_seconds(pid_t pid)
{
    const auto fields = stat_fields(pid);
    return static_cast<double>(std::stol(fields.at(11)) + std::stol(fields.at(12))) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether `pid` has ended and is not yet waited for.
bool has_ended(pid_t pid)
{
    const auto fields = stat_fields(pid);
    return !fields.empty() && fields[0] == "Z";
}

// Whether the program that the script `converter` started has ended and is not yet waited for:
// the script holds its whole output then, and has nothing left to do but write it.
bool program_has_ended(pid_t converter)
{
    std::istringstream children(
        proc_text(converter, "task/" + std::to_string(converter) + "/children"));
    pid_t program = 0;
    return children >> program && has_ended(program);
}

// Without a terminal, standard output on a pipe that another process made non-blocking and that
// is full at first: the script waits for room, without spinning, and loses nothing.
TEST(Cp866Script, AFullNonBlockingOutputPipeReceivesEveryByte)
{
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::write(in[1], "2.5\n4\n", 6), 6);
    ::close(in[1]);
    make_non_blocking(out[1]);
    std::string filler;
    while (::write(out[1], "x", 1) == 1) {
        filler += 'x';
    }
    ASSERT_EQ(errno, EAGAIN);

    // The script's process is the interpreter from the start, and its one child the program.
    const pid_t pid = test_support::start_command(
        converted_by_interpreter(test_support::program_command()), in[0], out[1], STDERR_FILENO);
    ::close(in[0]);
    ::close(out[1]);
    // Only the wait itself is timed: the start of Python and of the program costs more on a busy
    // machine, and a script that retried the write at once would use the processor all along. A
    // script that ends first has lost the output, which the checks below show.
    const auto waiting = [pid] { return program_has_ended(pid) || has_ended(pid); };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!waiting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(waiting());
    const double before_wait = own_cpu_seconds(pid);
    const auto waited = 1s;
    std::this_thread::sleep_for(waited);
    const double in_wait = own_cpu_seconds(pid) - before_wait;
    test_support::Outcome outcome;
    test_support::collect_output(out[0], outcome);
    test_support::finish_program(pid, outcome);

    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output, filler + redirected_session);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_LT(in_wait, std::chrono::duration<double>(waited).count() / 10);
}

// The user's terminal made non-blocking by another process (its standard streams share it), and
// not read for a while, as a paused terminal: every byte of a long output arrives.
TEST(Cp866Script, ANonBlockingTerminalNotReadForAWhileShowsEveryByte)
{
    constexpr std::size_t count = 300000;
    Terminal terminal;
    terminal.start(
        {"/bin/sh", "-c", "python3 -c 'import os; os.set_blocking(0, False)'; exec \"$@\"", "sh",
         script, "/bin/sh", "-c", "head -c \"$0\" /dev/zero | tr '\\000' '\\217'; echo; echo end",
         std::to_string(count)});
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(terminal.shows("\r\nend\r\n", limit));
    std::string expected;
    for (std::size_t i = 0; i < count; ++i) {
        expected += "П";
    }
    EXPECT_EQ(terminal.shown_after(""), expected + "\r\nend\r\n");
    expect_end(terminal, 0);
}

// Which of its standard streams a program has open, as its exit status: 1 for standard input,
// 2 for output, 4 for error.
const std::vector<std::string> open_streams = {
    "/bin/sh", "-c",
    "s=0; for fd in 0 1 2; do [ -e /proc/self/fd/$fd ] && s=$((s + (1 << fd))); done; exit $s"};

// `command` through the script, started by a shell with the given redirection.
std::vector<std::string> redirected(const std::string& redirection,
                                    const std::vector<std::string>& command)
{
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh"};
    const auto through_script = converted_by_interpreter(command);
    shell.insert(shell.end(), through_script.begin(), through_script.end());
    return shell;
}

// A closed standard stream is closed for the program too, on a terminal and without one, and
// the script's own message for a command that cannot start goes nowhere, with its status.
TEST(Cp866Script, ClosedStandardStreamsStayClosedForTheProgram)
{
    const struct
    {
        const char* redirection;
        std::vector<std::string> command;
        int status;
    } cases[] = {
        {"", open_streams, 1 + 2 + 4},     {"<&-", open_streams, 2 + 4},
        {">&-", open_streams, 1 + 4},      {"2>&-", open_streams, 1 + 2},
        {"<&- >&- 2>&-", open_streams, 0}, {"2>&-", {"/nonexistent/program"}, 127},
    };
    for (const auto& closed : cases) {
        SCOPED_TRACE(closed.redirection);
        {
            SCOPED_TRACE("on a terminal");
            Terminal terminal;
            terminal.start(redirected(closed.redirection, closed.command));
            expect_end(terminal, closed.status);
        }
        {
            SCOPED_TRACE("without a terminal");
            const auto outcome =
                test_support::run_command(redirected(closed.redirection, closed.command), "");
            EXPECT_EQ(outcome.exit_status, closed.status);
            EXPECT_EQ(outcome.error, "");
        }
    }
}

// The program itself with its standard input closed: both reads fail, its key wait still reads
// the terminal, and its status, which says so, comes through.
TEST(Cp866Script, TheProgramRunsWithItsStandardInputClosed)
{
    Terminal terminal;
    terminal.start(redirected("<&-", test_support::program_command()));
    ASSERT_TRUE(terminal.shows(closing, limit));
    terminal.type("x");
    expect_end(terminal, test_support::failed_input);
}

} // namespace
