#include "support/pseudo_terminal.h"

#include "support/program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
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
// In the child: runs the program as a job in a process group of its own, handed the terminal if it
// is to be in the foreground, tells the test its process id through `tell` and ends as it ended.
[[noreturn]] void lead_job(char* const argv[], bool foreground, int tell)
{
    const pid_t program = ::fork();
    if (program == 0) {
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
    if (program < 0 || ::write(tell, &program, sizeof program) != sizeof program) {
        ::_exit(126);
    }
    int status = 0;
    while (::waitpid(program, &status, 0) < 0) {
        if (errno != EINTR) {
            ::_exit(126);
        }
    }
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

bool PseudoTerminal::shows(std::string_view text, milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    while (screen_.find(text) == std::string::npos) {
        if (!read_available(master_, screen_, left_until(deadline))) {
            return false;
        }
    }
    return true;
}

std::string PseudoTerminal::shown_after(std::string_view text) const
{
    const std::size_t at = screen_.find(text);
    return at == std::string::npos ? "" : screen_.substr(at + text.size());
}

bool PseudoTerminal::ends_within(milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child_, &status, WNOHANG);
        if (ended == child_) {
            child_ = -1;
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            read_screen(milliseconds(20)); // the last of what it wrote
            return true;
        }
        if (steady_clock::now() >= deadline) {
            return false;
        }
        read_screen(std::min(left_until(deadline), milliseconds(5)));
    }
}

void PseudoTerminal::send_signal(int signal) const
{
    ::kill(program_, signal);
}

bool PseudoTerminal::stopped_within(milliseconds limit)
{
    // The state is the field after the command's name, which ends with the last ')'.
    const std::string stat_path = "/proc/" + std::to_string(program_) + "/stat";
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        std::ifstream stat(stat_path);
        const std::string line(std::istreambuf_iterator<char>(stat), {});
        const std::size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && line.compare(name_end, 3, ") T") == 0) {
            return true;
        }
        if (steady_clock::now() >= deadline) {
            return false;
        }
        read_screen(std::min(left_until(deadline), milliseconds(5)));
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
    const auto deadline = steady_clock::now() + limit;
    while ((mode().c_lflag & ICANON) != 0) {
        if (steady_clock::now() >= deadline) {
            return false;
        }
        read_screen(milliseconds(5));
    }
    return true;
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
