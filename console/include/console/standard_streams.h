#pragma once

#include "console/text_input.h"
#include "console/text_output.h"

namespace console {

// The process's standard input and output, in text mode, shared by everything that reads the
// dimensions or prints the run. Output is written through at every insertion, so input needs
// no flush of it before a read: the prompt is already out.
TextInput& standard_input();
TextOutput& standard_output();

// The exit status that tells how the two streams fared: 0 when every write went out and every
// read came back (end of input and a word that is no number are no failure), otherwise the sum
// of these. 1 and 2 are left to the hosts and shells, 3 is the uncaught failure's.
constexpr int lost_output_status = 4;  // a write to standard output failed
constexpr int failed_input_status = 8; // a read of standard input failed
int streams_exit_status();

} // namespace console
