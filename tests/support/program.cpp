/*
 * Starts a child process on chosen descriptors, moves bytes to and from it under a deadline, and
 * reaps it into an Outcome. The run functions do all of this in one call, through start, exchange
 * and finish_program. The start functions return the pid instead and leave the rest to the caller:
 * finish_program comes last, because a timeout already recorded in the Outcome decides whether it
 * kills the child before waiting.
 */
#include "support/program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {
// Feeds `input` and drains both outputs at once, so that no pipe fills up and stalls the child.
void exchange(int in_fd, int out_fd, int err_fd, const std::string& input, Outcome& outcome,
              std::chrono::steady_clock::time_point deadline)
{
    std::size_t written = 0;
    // With nothing to send, the child must still see the end of its input, so the pipe is closed
    // at once.
    if (input.empty() && in_fd >= 0) {
        ::close(in_fd);
        in_fd = -1;
    }
    // Only the outputs keep the loop going; input not yet written when both have ended is dropped.
    while (out_fd >= 0 || err_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so 400 microseconds left counts as 0 and ends the run.
        if (left.count() <= 0) {
            outcome.timed_out = true;
            break;
        }
        // poll skips an entry whose descriptor is -1, so finished streams keep their places and
        // the indices below stay fixed.
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up may come without POLLIN, so any event leads to a read, whose 0 then marks
            // the end.
            if (fds[i].revents != 0) {
                char chunk[65536];
                const ssize_t count = ::read(fds[i].fd, chunk, sizeof chunk);
                if (count <= 0) {
                    ::close(fds[i].fd);
                    (i == 0 ? out_fd : err_fd) = -1;
                } else {
                    (i == 0 ? outcome.output : outcome.error)
                        .append(chunk, static_cast<std::size_t>(count));
                }
            }
        }
        // Since start ignores SIGPIPE, writing to a child that no longer reads returns -1, which
        // closes the input without ending the test.
        if (in_fd >= 0 && fds[2].revents != 0) {
            const ssize_t count = ::write(in_fd, input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
            }
            if (count <= 0 || written == input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}
// Points standard output of the child somewhere that makes every write fail.
void redirect_output(Output output)
{
    int no_reader[2];
    const rlimit no_growth{0, 0};
    switch (output) {
    case Output::captured:
        break;
    case Output::closed:
        ::close(STDOUT_FILENO);
        break;
    case Output::full_disk:
        ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
    // A write here also raises SIGPIPE, which start has reset to its default, so a program that
    // leaves it so ends by that signal.
    case Output::pipe_without_reader:
        if (::pipe(no_reader) == 0) {
            ::close(no_reader[0]);
            ::dup2(no_reader[1], STDOUT_FILENO);
        }
        break;
    case Output::over_file_size_limit: // as under ulimit -f 0: a file that may not grow
        ::dup2(::open("/tmp", O_TMPFILE | O_WRONLY, S_IRUSR | S_IWUSR), STDOUT_FILENO);
        ::setrlimit(RLIMIT_FSIZE, &no_growth);
        break;
    }
}

// Starts `command` in a new session on the given standard streams, then points its output
// where `output` says.
pid_t start(const std::vector<std::string>& command, int in, int out, int err, Output output)
{
    std::signal(SIGPIPE, SIG_IGN); // the child may stop reading its input early
    const std::vector<char*> argv = argv_of(command);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::setsid();                    // no controlling terminal: the key wait must not wait
        std::signal(SIGPIPE, SIG_DFL); // as a shell would start it, not with our own setting
        const int streams[] = {in, out, err};
        // dup2 leaves close-on-exec off on the new descriptor, so the copies survive the exec
        // while the pipe ends they came from do not.
        for (int fd = 0; fd < 3; ++fd) {
            if (streams[fd] < 0) {
                ::close(fd);
            } else {
                ::dup2(streams[fd], fd);
            }
        }
        // Has to follow the loop above, which would put the captured pipe back. If execvp then
        // fails, the child exits with 127.
        redirect_output(output);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Feeds and drains a run that `start` began on the far ends of the `out` and `err` pipes, and
// records how it ended.
Outcome finish_run(pid_t pid, int in_fd, const int (&out)[2], const int (&err)[2],
                   const std::string& input, int seconds)
{
    ::close(out[1]);
    ::close(err[1]);
    // The write ends are closed by now: a copy held by this process would keep the reads from ever
    // reaching their end, and each run would last until the deadline.
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    exchange(in_fd, out[0], err[0], input, outcome, deadline);
    finish_program(pid, outcome);
    return outcome;
}
} // namespace

std::vector<char*> argv_of(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

Outcome run_program(const std::string& input, Output output, int seconds)
{
    return run_command(program_command(), input, output, seconds);
}

Outcome run_command(const std::vector<std::string>& command, const std::string& input,
                    Output output, int seconds)
{
    int in[2], out[2], err[2];
    // Without O_CLOEXEC the child would keep in[1], the writing end of its own input, and never
    // see that input end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = start(command, in[0], out[1], err[1], output);
    ::close(in[0]);
    return finish_run(pid, in[1], out, err, input, seconds);
}

Outcome run_program_on(int input, Output output, int seconds)
{
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = start(program_command(), input, out[1], err[1], output);
    // No bytes are fed, and `input` stays open for the caller to close.
    return finish_run(pid, -1, out, err, "", seconds);
}

pid_t start_program(int input, int output, int error)
{
    return start_command(program_command(), input, output, error);
}

pid_t start_command(const std::vector<std::string>& command, int input, int output, int error)
{
    return start(command, input, output, error, Output::captured);
}

void collect_output(int fd, Outcome& outcome, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // exchange closes `fd` both at the end of the data and at the deadline.
    exchange(-1, fd, -1, "", outcome, deadline);
}

void finish_program(pid_t pid, Outcome& outcome)
{
    if (outcome.timed_out) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    // For example, 1 second and 500000 microseconds become 1.5.
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    outcome.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace test_support
