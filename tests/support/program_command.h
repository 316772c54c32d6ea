#pragma once

// The command that starts the program under test. It reaches a test binary one way only: as the
// arguments left over after the test framework's own, which CTest gives (the built program, under
// the emulator in a cross build) and scripts/end-to-end-tests gives to run the native tests against
// other builds.

#include <string>
#include <vector>

namespace test_support {

// The command; a test that needs it fails when the test binary was given none.
const std::vector<std::string>& program_command();
void set_program_command(std::vector<std::string> command);

} // namespace test_support
