// The key wait on a POSIX terminal, with Linux's signalfd to see a stop or a continue coming: the
// controlling terminal in a mode without line input, echo, signal keys, flow control or input
// translations, read one byte at a time until the bytes make one key. The terminal belongs to
// whichever process group holds its foreground: the wait sets its mode only there, and gives the
// mode back only there. A stop during the wait gives the shell the terminal's mode back, and a
// continue in the foreground takes the wait's again. In three parts: the signals, the terminal's
// mode, the read loop.

#include "console/console.h"
#include "keyboard.h"
#include "terminal_keys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {
using std::chrono::steady_clock;

constexpr std::chrono::milliseconds escape_pause(escape_pause_milliseconds);

int keyboard = -1; // the controlling terminal, or -1 without one

// The terminal's mode before the wait, read while the process group held the terminal. It stays
// the mode to restore across a stop: whatever the shell sets meanwhile is its own.
termios saved_mode{};

// Whether saved_mode is to be given back: from just before the wait's mode is first set until it
// has been given back. The one thing that a signal handler reads.
std::atomic<bool> mode_changed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers read it");

bool in_foreground()
{
    return ::tcgetpgrp(keyboard) == ::getpgrp();
}

// Only in the foreground: in a handler, where every signal is blocked, the kernel would let a
// change through from the background too, where the terminal's mode is the shell's.
void restore_mode_in_foreground()
{
    if (mode_changed.load() && in_foreground()) {
        ::tcsetattr(keyboard, TCSANOW, &saved_mode);
    }
}

// The signals: those that end the process, and the stop and the continue.

extern "C" void restore_mode_and_end(int signal)
{
    // Only async-signal-safe calls; with the default action back, the signal ends the process.
    restore_mode_in_foreground();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Whether the default action of `signal` ends the process: that of every signal but those that
// the system ignores (SIGCHLD, SIGURG and SIGWINCH), stops or continues the process with.
bool ends_by_default(int signal)
{
    switch (signal) {
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
        return false;
    default:
        return true;
    }
}

// Catches, for as long as it lives, every signal that ends the process, which finds the terminal
// in the wait's mode and must leave it as it was; leaves an ignored signal ignored. A real
// handler, so that a job in the background, which reads nothing, still ends at once. Ctrl+C and
// the other signal keys are ordinary keys during the wait.
class EndingSignalsRestoreMode
{
public:
    EndingSignalsRestoreMode()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (ends_by_default(signal)) {
                catch_signal(signal);
            }
        }
    }
    ~EndingSignalsRestoreMode()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (caught_[slot(signal)]) {
                ::sigaction(signal, &previous_[slot(signal)], nullptr);
            }
        }
    }
    EndingSignalsRestoreMode(const EndingSignalsRestoreMode&) = delete;
    EndingSignalsRestoreMode& operator=(const EndingSignalsRestoreMode&) = delete;

    // Whether every signal that could end the process in the wait's mode is caught.
    bool complete() const { return complete_; }

private:
    // A number that the system keeps for itself, or whose handling cannot be changed (SIGKILL),
    // is left as it is: for those sigaction says EINVAL.
    void catch_signal(int signal)
    {
        struct sigaction& previous = previous_[slot(signal)];
        if (::sigaction(signal, nullptr, &previous) != 0) {
            complete_ = complete_ && errno == EINVAL;
            return;
        }
        if (previous.sa_handler == SIG_IGN) {
            return;
        }
        struct sigaction handling = {};
        handling.sa_handler = restore_mode_and_end;
        sigfillset(&handling.sa_mask);
        caught_[slot(signal)] = ::sigaction(signal, &handling, nullptr) == 0;
        complete_ = complete_ && (caught_[slot(signal)] || errno == EINVAL);
    }
    static std::size_t slot(int signal) { return static_cast<std::size_t>(signal); }

    std::array<bool, NSIG> caught_{};
    std::array<struct sigaction, NSIG> previous_{};
    bool complete_ = true;
};

// Readable while a stop (SIGTSTP) or a continue (SIGCONT) waits to be taken, or -1.
int stops_and_continues = -1;
bool stops_taken = false; // a stop that is ignored or already held is left alone

sigset_t signal_set(std::initializer_list<int> signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Holds every stop (SIGTSTP) and continue (SIGCONT) sent during the wait pending, for as long as
// it lives, for the read loop to take, and watches for them by Linux's signalfd. No handler takes
// the stop: a stop raised by a handler after it would discard a continue sent in between and
// leave the process stopped. Nor the continue, which the kernel carries out blocked or not: only
// the read loop sets the wait's mode, and only while stops are blocked.
class StopsAndContinuesWatched
{
public:
    StopsAndContinuesWatched()
    {
        const sigset_t both = signal_set({SIGTSTP, SIGCONT});
        ::sigprocmask(SIG_BLOCK, &both, &previous_mask_);
        struct sigaction handling = {};
        stops_taken = ::sigaction(SIGTSTP, nullptr, &handling) == 0 &&
                      handling.sa_handler == SIG_DFL && sigismember(&previous_mask_, SIGTSTP) == 0;
        const sigset_t watched = stops_taken ? both : signal_set({SIGCONT});
        stops_and_continues = ::signalfd(-1, &watched, SFD_CLOEXEC);
    }
    ~StopsAndContinuesWatched()
    {
        if (stops_and_continues >= 0) {
            ::close(stops_and_continues);
            stops_and_continues = -1;
        }
        ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); // a stop still pending stops here
    }
    StopsAndContinuesWatched(const StopsAndContinuesWatched&) = delete;
    StopsAndContinuesWatched& operator=(const StopsAndContinuesWatched&) = delete;

private:
    sigset_t previous_mask_{};
};

// Takes a continue sent since the last call, if one was; a stop sent after it has discarded it.
bool continue_came()
{
    const sigset_t cont = signal_set({SIGCONT});
    const timespec at_once{};
    return ::sigtimedwait(&cont, nullptr, &at_once) == SIGCONT;
}

bool stop_pending()
{
    sigset_t pending;
    return stops_taken && ::sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP) == 1;
}

// The terminal's mode.

// The wait's own mode, set again when the process is continued in the foreground.
termios key_mode{};

void set_key_mode_in_foreground()
{
    if (in_foreground()) {
        ::tcsetattr(keyboard, TCSANOW, &key_mode);
    }
}

// The wait's mode: the terminal's own, with everything off that would act on a key or change
// its bytes.
termios key_mode_from(termios mode)
{
    mode.c_lflag &= ~tcflag_t{ICANON}; // no line input: each byte is readable as it comes
    mode.c_lflag &= ~tcflag_t{ECHO};   // the key is not shown
    mode.c_lflag &= ~tcflag_t{ECHONL}; // nor Enter, which this one would echo without ECHO
    mode.c_lflag &= ~tcflag_t{ISIG};   // Ctrl+C, Ctrl+Z and Ctrl+\ are keys, not signals
    mode.c_lflag &= ~tcflag_t{IEXTEN}; // so are Ctrl+V and Ctrl+O
    mode.c_iflag &= ~tcflag_t{IXON};   // and Ctrl+S and Ctrl+Q, not flow control
    mode.c_iflag &= ~tcflag_t{IGNCR};  // Enter's carriage return is not dropped
    mode.c_iflag &= ~tcflag_t{ICRNL};  // nor turned into a line feed
    mode.c_iflag &= ~tcflag_t{INLCR};  // nor a line feed into a carriage return
    mode.c_iflag &= ~tcflag_t{ISTRIP}; // the eighth bit is kept, for UTF-8 and code pages
    mode.c_iflag &= ~tcflag_t{PARMRK}; // and a byte 0xFF is not doubled
    mode.c_cc[VMIN] = 1;               // one byte makes the terminal readable
    mode.c_cc[VTIME] = 0;              // with no timer of the terminal's own
    return mode;
}

// Reads the mode to restore once the process group holds the terminal: a job started in the
// background is stopped (SIGTTOU) by tcdrain, which changes nothing, until its shell's fg. False
// when the terminal cannot be had: an error, or a background that does not stop the job (SIGTTOU
// ignored), where the terminal is the shell's.
bool read_mode_in_foreground()
{
    // Again after a continue in the background since the drain: the wait is for the foreground.
    do {
        if (::tcdrain(keyboard) != 0 || ::tcgetattr(keyboard, &saved_mode) != 0) {
            return false;
        }
        if (in_foreground()) {
            return true;
        }
    } while (continue_came());
    return false;
}

// The terminal in the wait's mode for as long as it lives. TCSANOW both ways: nothing already
// typed is discarded, so a key pressed before the wait ends it.
class KeyMode
{
public:
    KeyMode()
    {
        if (!read_mode_in_foreground()) {
            return;
        }
        key_mode = key_mode_from(saved_mode);
        mode_changed = true; // first: a signal from here on gives back the mode just read
        // No handler sees a stop or a continue, so neither interrupts the change: from the
        // background it is made after the fg.
        set_ = ::tcsetattr(keyboard, TCSANOW, &key_mode) == 0;
        mode_changed = set_;
    }
    ~KeyMode()
    {
        restore_mode_in_foreground();
        mode_changed = false;
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

    bool is_set() const { return set_; }

private:
    bool set_ = false;
};

// The read loop.

// A stop sent during the wait, taken once the terminal has its mode back: the stop's own default
// action stops the process here, and after it the wait's mode is set again. A continue that came
// first has discarded the stop, as it does for any stop not yet carried out, and the kernel drops
// it for a process group that no shell controls (an orphaned one): then the wait just goes on.
void take_stop()
{
    const sigset_t stop = signal_set({SIGTSTP});
    restore_mode_in_foreground();
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // The wait's mode only once stops are blocked again: set while they are not, a second stop
    // that comes before they are would leave it on the terminal.
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    set_key_mode_in_foreground();
}

// What the signalfd showed: a continue, after a stop taken or after SIGSTOP, which nothing sees,
// finds the mode that the shell set meanwhile; a stop is taken.
void take_stops_and_continues()
{
    if (continue_came()) {
        set_key_mode_in_foreground();
    }
    if (stop_pending()) {
        take_stop();
    }
}

// What waiting for the terminal's next byte came to.
enum class Next { byte, pause, failed };

constexpr steady_clock::time_point for_ever = steady_clock::time_point::max();

// Milliseconds for poll until `deadline`, rounded up; -1 for ever.
int poll_timeout(steady_clock::time_point deadline)
{
    if (deadline == for_ever) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// The next byte from the terminal, or the pause when none has come by `deadline`, however often a
// signal interrupts the wait; failed when the read fails or the terminal has hung up. A stop or
// a continue sent meanwhile is taken on the way. The terminal is read without blocking, so that
// the wait can watch for them, but read first each time: in the background the read stops the
// job (SIGTTIN).
Next next_byte(unsigned char& byte, steady_clock::time_point deadline)
{
    for (;;) {
        const ssize_t count = ::read(keyboard, &byte, 1);
        if (count == 1) {
            return Next::byte;
        }
        if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return Next::failed;
        }
        std::array<pollfd, 2> events{{{keyboard, POLLIN, 0}, {stops_and_continues, POLLIN, 0}}};
        const int ready = ::poll(events.data(), events.size(), poll_timeout(deadline));
        if (ready == 0) {
            return Next::pause;
        }
        if (ready < 0 && errno != EINTR) {
            return Next::failed;
        }
        if ((events[1].revents & POLLIN) != 0) {
            take_stops_and_continues();
        }
    }
}

// How the terminal encodes what it sends, as its mode says.
TerminalEncoding encoding_of(const termios& mode)
{
    return (mode.c_iflag & IUTF8) != 0 ? TerminalEncoding::utf8 : TerminalEncoding::single_byte;
}

// Reads bytes until they make a key that ends the wait, skipping keys that do not, or until
// reading fails. The pause that ends a key cut short is measured from its last byte on the
// monotonic clock.
void read_keys(TerminalEncoding encoding)
{
    KeyReader reader(encoding);
    steady_clock::time_point pause_ends = for_ever; // but while a key is incomplete
    for (;;) {
        unsigned char byte = 0;
        KeyReading reading = KeyReading::incomplete;
        switch (next_byte(byte, pause_ends)) {
        case Next::byte:
            reading = reader.take(byte);
            break;
        case Next::pause:
            reading = reader.pause();
            break;
        case Next::failed:
            return;
        }
        if (reading == KeyReading::key) {
            return;
        }
        pause_ends =
            reading == KeyReading::incomplete ? steady_clock::now() + escape_pause : for_ever;
    }
}
} // namespace

void open_keyboard()
{
    // Not blocking: this open file description is the wait's own.
    const int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0) {
        return;
    }
    // Kept above the standard streams: with one of them closed, the terminal would otherwise
    // take its number and be read as standard input.
    keyboard = ::fcntl(terminal, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(terminal);
}

void wait_for_key()
{
    if (keyboard < 0) {
        return;
    }
    // Destroyed in reverse order: the mode is restored before a stop is let through and the
    // handlers go.
    const EndingSignalsRestoreMode signals;
    if (!signals.complete()) {
        return; // a signal would end the process with the terminal left in the wait's mode
    }
    const StopsAndContinuesWatched stops_and_continues_watched;
    const KeyMode mode;
    if (mode.is_set()) {
        read_keys(encoding_of(saved_mode));
    }
}

} // namespace console
