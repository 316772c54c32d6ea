#include "support/pseudo_terminal.h"

#include "support/proc_files.h"
#include "support/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;

milliseconds left_until(steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    return left.count() > 0 ? left : milliseconds(0);
}

// Reads whatever `fd` has within `limit` into `into`; false when nothing came.
bool read_available(int fd, std::string& into, milliseconds limit)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count <= 0) {
        return false;
    }
    into.append(chunk, static_cast<std::size_t>(count));
    return true;
}
} // namespace

PseudoTerminal::PseudoTerminal()
{
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal()
{
    if (child_ > 0) {
        ::kill(program_, SIGKILL);
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) {
        ::close(master_);
    }
    ::close(slave_);
}

namespace {
// In the stand-in shell: handles every report of its job that has come, taking the terminal back
// for each stop. False once the job has ended, with `status` its end.
bool job_goes_on(pid_t job, int& status)
{
    pid_t reported = 0;
    while ((reported = ::waitpid(job, &status, WNOHANG | WUNTRACED)) == job) {
        if (!WIFSTOPPED(status)) {
            return false;
        }
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    }
    if (reported < 0) {
        ::_exit(126);
    }
    return true;
}

// In the child, as a shell with job control: runs the program as a job in a process group of its
// own, handed the terminal if it is to be in the foreground, and tells the test its process id
// through `tell`. Takes the terminal back whenever the job stops, gives it back on SIGUSR1 (the
// test's fg), and ends as the job ended.
[[noreturn]] void lead_job(char* const argv[], bool foreground, int tell)
{
    // The job's reports (SIGCHLD) and the fg are blocked and taken in turn, and each fg only after
    // every report before it: a stop handled after the fg, such as one that the test saw in /proc
    // before the shell reaped it, would take the terminal back from the job just continued.
    sigset_t events;
    sigemptyset(&events);
    sigaddset(&events, SIGCHLD);
    sigaddset(&events, SIGUSR1);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &events, &before);
    const pid_t job = ::fork();
    if (job == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::setpgid(0, 0);
        if (foreground) {
            // Blocked, as a shell does, since the group is not yet in the foreground.
            sigset_t background_write;
            sigemptyset(&background_write);
            sigaddset(&background_write, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &background_write, nullptr);
            ::tcsetpgrp(STDIN_FILENO, ::getpid());
            ::sigprocmask(SIG_UNBLOCK, &background_write, nullptr);
        }
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::signal(SIGTTOU, SIG_IGN); // the terminal is taken back from the background
    if (job < 0 || ::write(tell, &job, sizeof job) != sizeof job) {
        ::_exit(126);
    }
    int status = 0;
    for (;;) {
        int event = 0;
        if (::sigwait(&events, &event) != 0) {
            ::_exit(126);
        }
        if (!job_goes_on(job, status)) {
            break;
        }
        if (event == SIGUSR1) {
            ::tcsetpgrp(STDIN_FILENO, job);
            ::kill(-job, SIGCONT);
        }
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr); // for a signal that ended the job to end it too
    if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}
} // namespace

void PseudoTerminal::start(const std::vector<std::string>& command, Session session)
{
    const std::vector<char*> argv = argv_of(command);
    const bool job = session == Session::foreground_job || session == Session::background_job;
    int tell[2] = {-1, -1};
    if (job && ::pipe2(tell, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // A new session takes the terminal as its controlling terminal, unless told not to; no
        // core files from the signals the tests send.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (::setsid() < 0 ||
            (session != Session::without_terminal && ::ioctl(slave_, TIOCSCTTY, 0) != 0)) {
            ::_exit(126);
        }
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            ::dup2(slave_, fd);
        }
        // The stand-in shell execs nothing: held there, the master would outlive a hang-up.
        ::close(master_);
        if (job) {
            lead_job(argv.data(), session == Session::foreground_job, tell[1]);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    child_ = pid;
    program_ = pid;
    if (job) {
        ::close(tell[1]);
        pid_t program = -1;
        const bool told = ::read(tell[0], &program, sizeof program) == sizeof program;
        ::close(tell[0]);
        if (!told) {
            throw std::runtime_error("starting the job failed");
        }
        program_ = program;
    }
}

void PseudoTerminal::type(std::string_view keys)
{
    while (!keys.empty()) {
        const ssize_t count = ::write(master_, keys.data(), keys.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            throw std::runtime_error("typing on the terminal failed");
        }
        keys.remove_prefix(static_cast<std::size_t>(count));
    }
}

void PseudoTerminal::read_screen(milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    while (read_available(master_, screen_, left_until(deadline))) {
    }
}

bool PseudoTerminal::within(milliseconds limit, const std::function<bool()>& condition)
{
    const auto deadline = steady_clock::now() + limit;
    while (!condition()) {
        const milliseconds left = left_until(deadline);
        if (left.count() == 0) {
            return false;
        }
        // Woken by what the program writes, and at least every few milliseconds for a condition
        // on anything else.
        read_available(master_, screen_, std::min(left, milliseconds(5)));
    }
    return true;
}

bool PseudoTerminal::shows(std::string_view text, milliseconds limit)
{
    return within(limit, [this, text] { return screen_.find(text) != std::string::npos; });
}

std::string PseudoTerminal::shown_after(std::string_view text) const
{
    const std::size_t at = screen_.find(text);
    return at == std::string::npos ? "" : screen_.substr(at + text.size());
}

bool PseudoTerminal::ended()
{
    int status = 0;
    if (child_ > 0 && ::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return child_ < 0;
}

bool PseudoTerminal::ends_within(milliseconds limit)
{
    if (!within(limit, [this] { return ended(); })) {
        return false;
    }
    read_screen(milliseconds(20)); // the last of what it wrote
    return true;
}

void PseudoTerminal::send_signal(int signal) const
{
    ::kill(program_, signal);
}

void PseudoTerminal::signal_shell(int signal) const
{
    if (program_ != child_) {
        ::kill(child_, signal);
    }
}

bool PseudoTerminal::program_stopped() const
{
    // The state is the field after the command's name, which ends with the last ')'.
    const std::string line = proc_text(program_, "stat");
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.compare(name_end, 3, ") T") == 0;
}

long PseudoTerminal::context_switches() const
{
    std::istringstream status(proc_text(program_, "status"));
    long switches = 0;
    for (std::string line; std::getline(status, line);) {
        for (const std::string key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            if (line.starts_with(key)) {
                switches += std::stol(line.substr(key.size()));
            }
        }
    }
    return switches;
}

bool PseudoTerminal::program_has_terminal() const
{
    return ::tcgetpgrp(master_) == program_;
}

bool PseudoTerminal::stopped_within(milliseconds limit)
{
    // A job once its shell has taken the terminal back.
    const bool job = program_ != child_;
    return within(limit,
                  [this, job] { return program_stopped() && !(job && program_has_terminal()); });
}

bool PseudoTerminal::continue_in_foreground(milliseconds limit)
{
    ::kill(child_, program_ == child_ ? SIGCONT : SIGUSR1);
    return within(limit, [this] { return !program_stopped() && program_has_terminal(); });
}

void expect_mode(const termios& actual, const termios& expected)
{
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_TRUE(
        std::equal(std::begin(actual.c_cc), std::end(actual.c_cc), std::begin(expected.c_cc)));
}

void PseudoTerminal::set_window_size(unsigned short rows, unsigned short columns) const
{
    const winsize size{rows, columns, 0, 0};
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throw std::runtime_error("resizing the terminal failed");
    }
}

void PseudoTerminal::hang_up()
{
    ::close(master_);
    master_ = -1;
}

termios PseudoTerminal::mode() const
{
    termios mode{};
    if (::tcgetattr(slave_, &mode) != 0) {
        throw std::runtime_error("tcgetattr failed");
    }
    return mode;
}

void PseudoTerminal::set_mode(const termios& mode) const
{
    if (::tcsetattr(slave_, TCSANOW, &mode) != 0) {
        throw std::runtime_error("tcsetattr failed");
    }
}

bool PseudoTerminal::line_input_off_within(milliseconds limit)
{
    return within(limit, [this] { return (mode().c_lflag & ICANON) == 0; });
}

bool PseudoTerminal::input_read_within(milliseconds limit)
{
    return within(limit, [this] {
        // poll first: it hands the bytes still on their way from the master side to the queue
        // that FIONREAD counts.
        pollfd queued{slave_, POLLIN, 0};
        ::poll(&queued, 1, 0);
        int count = 0;
        return ::ioctl(slave_, FIONREAD, &count) == 0 && count == 0;
    });
}

std::string PseudoTerminal::unread_input()
{
    // Without line input even a part of a line can be read; the mode is put back afterwards.
    const termios before = mode();
    termios raw = before;
    raw.c_lflag &= ~tcflag_t{ICANON};
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    set_mode(raw);
    std::string input;
    while (read_available(slave_, input, milliseconds(50))) {
    }
    set_mode(before);
    return input;
}

} // namespace test_support
