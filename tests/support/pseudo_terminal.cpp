#include "support/pseudo_terminal.h"

#include "support/program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) {
        ::close(master_);
    }
    ::close(slave_);
}

void PseudoTerminal::start(const std::vector<std::string>& command)
{
    const std::vector<char*> argv = argv_of(command);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // A new session takes the terminal as its controlling terminal; no core files from the
        // signals the tests send.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (::setsid() < 0 || ::ioctl(slave_, TIOCSCTTY, 0) != 0) {
            ::_exit(126);
        }
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            ::dup2(slave_, fd);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    child_ = pid;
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
    ::kill(child_, signal);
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
