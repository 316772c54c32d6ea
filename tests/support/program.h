#pragma once

// Runs the built program as a user would with redirected streams: no controlling terminal, the
// given bytes on standard input, both outputs captured, and a time limit.

#include "support/program_command.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// The exit statuses that tell a cut run from a good one, as the README gives them to a script:
// written out here, not taken from the program's header.
constexpr int lost_output = 4;  // a write to standard output failed
constexpr int failed_input = 8; // a read of standard input failed

struct Outcome
{
    std::string output;   // everything written to standard output
    std::string error;    // everything written to standard error
    int exit_status = -1; // the status of a normal exit, or -1
    int signal = 0;       // the signal that ended the process, or 0
    bool timed_out = false;
    double cpu_seconds = 0; // the processor time it used, user and system
};

// Where the program's standard output goes: captured, or somewhere every write fails.
enum class Output { captured, closed, full_disk, pipe_without_reader, over_file_size_limit };

// The command as exec wants it, zero-terminated, pointing into `command`. Built before a fork, so
// that the child allocates nothing.
std::vector<char*> argv_of(const std::vector<std::string>& command);

// Runs the program in a new session (so it has no controlling terminal) with `input` as its
// standard input, killing it after `seconds`.
Outcome run_program(const std::string& input, Output output = Output::captured, int seconds = 20);

// Runs `command` the same way; for runs of other builds of the program.
Outcome run_command(const std::vector<std::string>& command, const std::string& input,
                    Output output = Output::captured, int seconds = 20);

// Runs the program the same way on a standard input that the test has prepared (-1: closed).
Outcome run_program_on(int input, Output output = Output::captured, int seconds = 20);

// Starts the program in a new session on descriptors the test has prepared as its standard input,
// output and error; -1 leaves that stream closed. The test feeds and drains them, then ends the
// run with finish_program.
pid_t start_program(int input, int output, int error);

// Starts `command` the same way; for a program run by another one, such as a converter.
pid_t start_command(const std::vector<std::string>& command, int input, int output, int error);

// Reads `fd` into outcome.output up to its end, or sets outcome.timed_out after `seconds`.
void collect_output(int fd, Outcome& outcome, int seconds = 20);

// Kills the program if the outcome timed out, waits for it and records how it ended.
void finish_program(pid_t pid, Outcome& outcome);

} // namespace test_support
