// The main of every test binary: arguments left over after the test framework's own name the
// program to run end to end. The floating-point environment is left as the program leaves it.

#include <gtest/gtest.h>

#ifdef FIGURES_DEMO_PROGRAM
#include "support/program.h"
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifdef FIGURES_DEMO_PROGRAM
    if (argc > 1) {
        test_support::set_program_command({argv + 1, argv + argc});
    }
#endif
    return RUN_ALL_TESTS();
}
