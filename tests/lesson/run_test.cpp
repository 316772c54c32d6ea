// The whole program run end to end with redirected streams and no controlling terminal. A case
// of the suite NativeRun holds for a program of native code only, not under Node.

#include "support/program.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using test_support::Output;
using test_support::run_program;

using test_support::failed_input;
using test_support::lost_output;
using test_support::run_output;

TEST(Run, ARedirectedRunWritesTheTextsWithItsResultsAndNothingElse)
{
    const auto outcome = run_program("2.5\n4\n");
    EXPECT_EQ(outcome.output, run_output("19.635", "26.1799", "78.5398"));
    EXPECT_EQ(outcome.output.size(), 236u);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.exit_status, 0);
}

struct RunRow
{
    const char* input;
    const char* area;
    const char* cone;
    const char* cylinder;
};

// The cone's volume first, then the cylinder's for the same object: static binding at work.
const RunRow run_table[] = {
    {"1\n1\n", "3.14159", "1.0472", "3.14159"},
    {"10\n0.3\n", "314.159", "31.4159", "94.2478"},
    {"100\n10\n", "31415.9", "104720", "314159"},
    {"500\n2\n", "785398", "523599", "1.5708e+06"},
    {"1000\n1\n", "3.14159e+06", "1.0472e+06", "3.14159e+06"},
    {"0.01\n1\n", "0.000314159", "0.00010472", "0.000314159"},
    {"0.001\n1\n", "3.14159e-06", "1.0472e-06", "3.14159e-06"},
    {"3\n-2\n", "28.2743", "-18.8496", "-56.5487"},
    {"3\n-0\n", "28.2743", "-0", "-0"},
    {"0\n5\n", "0", "0", "0"},
    {"0\n-2\n", "0", "-0", "-0"},
    {"1e-23\n1\n", "0", "0", "0"},
    {"1e19\n1\n", "3.14159e+38", "1.0472e+38", "3.14159e+38"},
    {"1e39\n2\n", "+INF", "+INF", "+INF"},
    {"1e39\n-2\n", "+INF", "-INF", "-INF"},
    // Results beyond the largest float round to infinity.
    {"1e20\n1\n", "+INF", "+INF", "+INF"},
    // Dimensions whose printout once depended on the processor and the compiler.
    {"4.62969\n68263.3\n", "67.337", "1.53222e+06", "4.59664e+06"},
    {"0.88988024\n312.3\n", "2.48779", "258.979", "776.935"},
    {"3.0513\n2.2143\n", "29.2496", "21.5891", "64.7674"},
    {"9.1702\n347.14\n", "264.185", "30569.7", "91709.1"},
    {"1e39\n0\n", "+INF", "-NAN", "-NAN"},
    // Both numbers on one line, leftovers ignored, carriage returns dropped, a Ctrl+Z ending input.
    {"2.5 4 7\n", "19.635", "26.1799", "78.5398"},
    {"2.5\r\n\r\n4\r\n", "19.635", "26.1799", "78.5398"},
    {"1\r0\n0.\r3\n", "314.159", "31.4159", "94.2478"},
    {"10\n\x1A"
     "5\n",
     "314.159", "0", "0"},
    // A failed or missing read leaves its dimension at zero; the run goes on.
    {"abc\n4\n", "0", "0", "0"},
    {"", "0", "0", "0"},
    {"2", "12.5664", "0", "0"},
    {"2\nx\n", "12.5664", "0", "0"},
    {"1e\n4\n", "0", "0", "0"},
};

TEST(Run, NumbersOfTheRun)
{
    for (const RunRow& row : run_table) {
        const auto outcome = run_program(row.input);
        EXPECT_EQ(outcome.output, run_output(row.area, row.cone, row.cylinder))
            << "input " << testing::PrintToString(std::string(row.input));
        EXPECT_EQ(outcome.exit_status, 0);
    }
}

TEST(Run, AFailedWriteTurnsOutputOffAndEndsTheRunWithTheLostOutputStatus)
{
    // A reader that has gone kills no one: the write fails with EPIPE, as the others fail.
    for (const Output output : {Output::full_disk, Output::pipe_without_reader}) {
        SCOPED_TRACE(static_cast<int>(output));
        const auto outcome = run_program("2.5\n4\n", output);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exit_status, lost_output);
        EXPECT_EQ(outcome.error, "");
    }
}

TEST(Run, AStandardInputThatCannotBeReadLeavesBothDimensionsAtZeroAndEndsWithItsStatus)
{
    // A folder as standard input: every read fails (EISDIR), and the run goes on to its end with
    // the cone's value-initialised dimensions.
    const int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const auto outcome = test_support::run_program_on(folder);
    EXPECT_EQ(outcome.output, run_output("0", "0", "0"));
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.exit_status, failed_input);
    // With standard output failing as well, both are told.
    EXPECT_EQ(test_support::run_program_on(folder, Output::full_disk).exit_status,
              lost_output + failed_input);
    ::close(folder);
}

// Native only: Node opens /dev/null in place of a closed standard stream.
TEST(NativeRun, ClosedStandardStreamsFailAsAnyOther)
{
    const auto closed_input = test_support::run_program_on(-1);
    EXPECT_EQ(closed_input.output, run_output("0", "0", "0"));
    EXPECT_EQ(closed_input.exit_status, failed_input);
    const auto closed_output = run_program("2.5\n4\n", Output::closed);
    EXPECT_EQ(closed_output.error, "");
    EXPECT_EQ(closed_output.exit_status, lost_output);
}

} // namespace
