// The key wait on a POSIX terminal: the controlling terminal in a mode without line input, echo,
// signal keys or flow control, read one byte at a time until the bytes make one key. A stop
// during the wait gives the shell the terminal's mode back, and a continue takes the wait's again.

#include "console/console.h"
#include "keyboard.h"
#include "posix_terminal_keys.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {
// A terminal sends the bytes of one escape sequence together; a gap this long after an Esc means
// that Esc was pressed alone.
constexpr int escape_pause_ms = 100;

// The signals whose default action ends the process, which find the terminal in the wait's mode
// and must leave it as it was. Ctrl+C and the other signal keys are ordinary keys during the wait.
constexpr std::array ending_signals{SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                    SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM,
                                    SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};

int keyboard = -1; // the controlling terminal, or -1 without one

// The terminal's mode before the wait, for the wait's end and for a signal during it. It stays
// the mode to restore across a stop: whatever the shell sets meanwhile is its own.
termios saved_mode{};

// The wait's own mode, set again when the process is continued, for as long as `key_mode_on`.
termios key_mode{};
volatile std::sig_atomic_t key_mode_on = 0;

// The handling of SIGTSTP during the wait, put back by the handler after each stop.
struct sigaction stop_handling = {};

extern "C" void restore_mode_and_end(int signal)
{
    // Only async-signal-safe calls; with the default action back, the signal ends the process.
    ::tcsetattr(keyboard, TCSANOW, &saved_mode);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// After a stop: the wait's mode again, unless the process goes on in the background, where the
// terminal belongs to the shell (and the kernel would let a change through while signals are
// blocked, as they are in these handlers).
void set_key_mode_again()
{
    if (key_mode_on != 0 && ::tcgetpgrp(keyboard) == ::getpgrp()) {
        ::tcsetattr(keyboard, TCSANOW, &key_mode);
    }
}

extern "C" void restore_mode_and_stop(int)
{
    const int error = errno;
    ::tcsetattr(keyboard, TCSANOW, &saved_mode);
    // Stopped by the default action, here in the handler; the kernel does not stop a process
    // group that no shell controls (an orphaned one), and then raise returns at once.
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    ::sigaction(SIGTSTP, &stop_handling, nullptr);
    set_key_mode_again();
    errno = error;
}

extern "C" void continue_in_key_mode(int)
{
    // Also after SIGSTOP, which no handler sees.
    const int error = errno;
    set_key_mode_again();
    errno = error;
}

// Catches the signals that end, stop or continue the process for as long as it lives; leaves an
// ignored signal ignored.
class SignalsRestoreMode
{
public:
    SignalsRestoreMode()
    {
        for (std::size_t i = 0; i < ending_signals.size(); ++i) {
            catch_signal(i, ending_signals[i], restore_mode_and_end);
        }
        stop_handling = catch_signal(ending_signals.size(), SIGTSTP, restore_mode_and_stop);
        catch_signal(ending_signals.size() + 1, SIGCONT, continue_in_key_mode);
    }
    ~SignalsRestoreMode()
    {
        for (std::size_t i = 0; i < signals_.size(); ++i) {
            ::sigaction(signals_[i], &previous_[i], nullptr);
        }
    }
    SignalsRestoreMode(const SignalsRestoreMode&) = delete;
    SignalsRestoreMode& operator=(const SignalsRestoreMode&) = delete;

private:
    // Returns the handling now in place.
    struct sigaction catch_signal(std::size_t slot, int signal, void (*handler)(int))
    {
        signals_[slot] = signal;
        ::sigaction(signal, nullptr, &previous_[slot]);
        if (previous_[slot].sa_handler == SIG_IGN) {
            return previous_[slot];
        }
        struct sigaction handling = {};
        handling.sa_handler = handler;
        sigfillset(&handling.sa_mask);
        ::sigaction(signal, &handling, nullptr);
        return handling;
    }

    static constexpr std::size_t count = ending_signals.size() + 2;
    std::array<int, count> signals_{};
    std::array<struct sigaction, count> previous_{};
};

// The terminal in the wait's mode for as long as it lives. TCSANOW both ways: nothing already
// typed is discarded, so a key pressed before the wait ends it.
class KeyMode
{
public:
    KeyMode()
    {
        termios mode = saved_mode;
        mode.c_lflag &= ~tcflag_t{ICANON}; // no line input: each byte is readable as it comes
        mode.c_lflag &= ~tcflag_t{ECHO};   // the key is not shown
        mode.c_lflag &= ~tcflag_t{ECHONL}; // nor Enter, which this one would echo without ECHO
        mode.c_lflag &= ~tcflag_t{ISIG};   // Ctrl+C, Ctrl+Z and Ctrl+\ are keys, not signals
        mode.c_lflag &= ~tcflag_t{IEXTEN}; // so are Ctrl+V and Ctrl+O
        mode.c_iflag &= ~tcflag_t{IXON};   // and Ctrl+S and Ctrl+Q, not flow control
        mode.c_cc[VMIN] = 1;               // a read waits for one byte
        mode.c_cc[VTIME] = 0;              // for as long as it takes
        key_mode = mode;
        // On before the mode is set, so that a stop from that moment on sets it again.
        key_mode_on = 1;
        set_ = ::tcsetattr(keyboard, TCSANOW, &key_mode) == 0;
        key_mode_on = set_ ? 1 : 0;
    }
    ~KeyMode()
    {
        if (set_) {
            key_mode_on = 0; // first, so that a stop from here on cannot set it again
            ::tcsetattr(keyboard, TCSANOW, &saved_mode);
        }
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

    bool is_set() const { return set_; }

private:
    bool set_ = false;
};

// One byte from the terminal; false when the read fails or the terminal has hung up.
bool read_byte(unsigned char& byte)
{
    for (;;) {
        const ssize_t count = ::read(keyboard, &byte, 1);
        if (count == 1) {
            return true;
        }
        if (count == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Whether another byte arrives within the pause.
bool more_within_pause()
{
    pollfd terminal{keyboard, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&terminal, 1, escape_pause_ms)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// How the terminal encodes what it sends, as its mode says. Where the system has no flag for it,
// each byte is a key: a UTF-8 character then leaves bytes behind, but no key is held back.
TerminalEncoding encoding_of(const termios& mode)
{
#ifdef IUTF8
    return (mode.c_iflag & IUTF8) != 0 ? TerminalEncoding::utf8 : TerminalEncoding::single_byte;
#else
    static_cast<void>(mode);
    return TerminalEncoding::single_byte;
#endif
}

// Reads bytes until they make a key that ends the wait, skipping keys that do not.
int read_keys(TerminalEncoding encoding)
{
    std::array<unsigned char, longest_key> bytes{};
    std::size_t count = 0;
    for (;;) {
        const bool paused = count > 0 && !more_within_pause();
        if (!paused) {
            if (!read_byte(bytes[count])) {
                return 0;
            }
            ++count;
        }
        const KeyReading reading = classify_key(std::span(bytes.data(), count), paused, encoding);
        if (reading.kind == KeyReading::key) {
            return reading.code;
        }
        if (reading.kind == KeyReading::skipped) {
            count = 0;
        }
    }
}
} // namespace

void open_keyboard()
{
    const int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return;
    }
    // Kept above the standard streams: with one of them closed, the terminal would otherwise
    // take its number and be read as standard input.
    keyboard = ::fcntl(terminal, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(terminal);
}

int wait_for_key()
{
    if (keyboard < 0 || ::tcgetattr(keyboard, &saved_mode) != 0) {
        return 0;
    }
    // Destroyed in reverse order: the mode is restored before the handlers go.
    const SignalsRestoreMode signals;
    const KeyMode mode;
    return mode.is_set() ? read_keys(encoding_of(saved_mode)) : 0;
}

} // namespace console
