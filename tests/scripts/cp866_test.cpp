// scripts/cp866 between a UTF-8 terminal and the program: the test's pseudo-terminal is the
// user's terminal, and the script gives the program a terminal of its own. The UTF-8 texts and
// the code page 866 bytes below are typed out from the code page's table, not made by a codec.

#include "support/program.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::expect_mode;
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

TEST(Cp866Script, WithoutATerminalTheOutputIsConverted)
{
    const auto outcome = test_support::run_command(converted_program(), "2.5\n4\n");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output,
              with_breaks("\nКонус u\n" + radius_prompt + "\n" + height_prompt, "\r\n") +
                  results("\r\n"));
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

} // namespace
