// A run whose cone cannot be created (the program built with a free store that supplies
// nothing): the uncaught out-of-memory failure ends the process.

#include "support/program.h"

#include <gtest/gtest.h>

namespace {

TEST(UncaughtFailure, EndsWithTheMessageAndStatus3)
{
    const auto outcome = test_support::run_program("2.5\n4\n");
    EXPECT_EQ(outcome.error, "\r\nAbnormal program termination\r\n");
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.exit_status, 3);
}

} // namespace
