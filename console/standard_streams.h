#pragma once

#include "console/text_input.h"
#include "console/text_output.h"

namespace console {

// The process's standard input and output, in text mode, shared by everything that reads the
// dimensions or prints the run. Output is written through at every insertion, so input needs
// no flush of it before a read: the prompt is already out.
TextInput& standard_input();
TextOutput& standard_output();

} // namespace console
