// The main of every test binary: the floating-point environment is set as the program sets it,
// and arguments left over after the test framework's own name the program to run end to end.

#include "figures/arithmetic.h"

#include <gtest/gtest.h>

#ifdef FIGURES_DEMO_PROGRAM
#include "support/program.h"
#endif

int main(int argc, char** argv)
{
    figures::use_extended_precision();
    testing::InitGoogleTest(&argc, argv);
#ifdef FIGURES_DEMO_PROGRAM
    if (argc > 1) {
        test_support::set_program_command({argv + 1, argv + argc});
    }
#endif
    return RUN_ALL_TESTS();
}
