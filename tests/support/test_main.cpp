// The main of every test binary: arguments left over after the test framework's own name the
// program to run end to end. The floating-point environment is left as the program leaves it.

#include "support/program_command.h"

#include <gtest/gtest.h>

#include <stdexcept>

#ifdef __unix__
#include <csignal>
#endif

namespace test_support {

namespace {
std::vector<std::string>& command_storage()
{
    static std::vector<std::string> command;
    return command;
}
} // namespace

const std::vector<std::string>& program_command()
{
    if (command_storage().empty()) {
        throw std::runtime_error("no program to run: give its command as this test's arguments");
    }
    return command_storage();
}

void set_program_command(std::vector<std::string> command)
{
    command_storage() = std::move(command);
}

} // namespace test_support

int main(int argc, char** argv)
{
#ifdef __unix__
    // Started in the background of a script, the tests inherit SIGINT and SIGQUIT ignored; they
    // start the program as an interactive shell would, from every signal's default handling.
    // Only an ignored signal survives an exec; SIGKILL and SIGSTOP refuse and stay as they are.
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    test_support::set_program_command({argv + 1, argv + argc});
    return RUN_ALL_TESTS();
}
