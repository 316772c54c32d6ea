// The key wait on a POSIX terminal, with Linux's signalfd to see a stop coming: the controlling
// terminal in a mode without line input, echo, signal keys, flow control or input translations,
// read one byte at a time until the bytes make one key. The terminal belongs to whichever process
// group holds its foreground: the wait sets its mode only there, and gives the mode back only
// there. A stop during the wait gives the shell the terminal's mode back, and a continue in the
// foreground takes the wait's again.

#include "console/console.h"
#include "keyboard.h"
#include "terminal_keys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {
using std::chrono::steady_clock;

// A terminal sends the bytes of one escape sequence together; a gap this long after a byte of
// one means that the sequence has ended there, after an Esc that Esc was pressed alone.
constexpr std::chrono::milliseconds escape_pause(100);

int keyboard = -1; // the controlling terminal, or -1 without one

// Where the wait stands with the terminal, as the signal handlers see it.
enum Stage : int {
    untouched, // the terminal's mode is its own
    waiting,   // the wait's mode is set, or being set: saved_mode and key_mode hold
    stopping,  // a stop is being taken: the mode from before is set, the wait's waits for its end
    restoring, // the mode from before is being given back
};
std::atomic<int> stage{untouched};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the stage");

// The terminal's mode before the wait, read while the process group held the terminal. It stays
// the mode to restore across a stop: whatever the shell sets meanwhile is its own.
termios saved_mode{};

// The wait's own mode, set again when the process is continued in the foreground.
termios key_mode{};

// Counts the continues (SIGCONT), so that the wait for the foreground sees whether one came.
std::atomic<unsigned> continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handlers count continues");

// Readable while a stop (SIGTSTP) waits to be taken, or -1 when stops are not watched.
int stop_requests = -1;

bool in_foreground()
{
    return ::tcgetpgrp(keyboard) == ::getpgrp();
}

// Only in the foreground: in a handler, where every signal is blocked, the kernel would let a
// change through from the background too, where the terminal's mode is the shell's.
void restore_mode_in_foreground()
{
    if (stage.load() != untouched && in_foreground()) {
        ::tcsetattr(keyboard, TCSANOW, &saved_mode);
    }
}

void set_key_mode_in_foreground()
{
    if (stage.load() == waiting && in_foreground()) {
        ::tcsetattr(keyboard, TCSANOW, &key_mode);
    }
}

extern "C" void restore_mode_and_end(int signal)
{
    // Only async-signal-safe calls; with the default action back, the signal ends the process.
    restore_mode_in_foreground();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The set of the stop signal alone, as sigprocmask and signalfd take it.
sigset_t stop_signal()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    return stop;
}

void set_stop_blocked(int how)
{
    const sigset_t stop = stop_signal();
    ::sigprocmask(how, &stop, nullptr);
}

// A stop sent during the wait, taken once the terminal has its mode back: the stop's own default
// action stops the process here, and after a continue in the foreground the wait's mode is set
// again. A continue that came first has discarded the stop, as it does for any stop not yet
// carried out, and the kernel drops it for a process group that no shell controls (an orphaned
// one): then the wait just goes on.
void take_stop()
{
    // The wait's mode only once stops are blocked again: a continue's handler that set it while
    // they are not would leave it to a second stop that comes before they are.
    stage = stopping;
    restore_mode_in_foreground();
    set_stop_blocked(SIG_UNBLOCK);
    set_stop_blocked(SIG_BLOCK);
    stage = waiting;
    set_key_mode_in_foreground();
}

extern "C" void continue_in_key_mode(int)
{
    // Also after SIGSTOP, which no handler sees.
    const int error = errno;
    continues.fetch_add(1);
    set_key_mode_in_foreground();
    errno = error;
}

// Whether the default action of `signal` ends the process: that of every signal but those that
// the system ignores (SIGCHLD, SIGURG, SIGWINCH and BSD's SIGINFO), stops or continues the
// process with.
bool ends_by_default(int signal)
{
    switch (signal) {
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
#ifdef SIGINFO
    case SIGINFO:
#endif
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
// in the wait's mode and must leave it as it was, and the continue; leaves an ignored signal
// ignored. Ctrl+C and the other signal keys are ordinary keys during the wait.
class SignalsRestoreMode
{
public:
    SignalsRestoreMode()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (ends_by_default(signal)) {
                catch_signal(signal, restore_mode_and_end);
            }
        }
        catch_signal(SIGCONT, continue_in_key_mode);
    }
    ~SignalsRestoreMode()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (caught_[slot(signal)]) {
                ::sigaction(signal, &previous_[slot(signal)], nullptr);
            }
        }
    }
    SignalsRestoreMode(const SignalsRestoreMode&) = delete;
    SignalsRestoreMode& operator=(const SignalsRestoreMode&) = delete;

private:
    // A number that the system keeps for itself, or whose handling cannot be changed (SIGKILL),
    // is left as it is.
    void catch_signal(int signal, void (*handler)(int))
    {
        struct sigaction& previous = previous_[slot(signal)];
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            return;
        }
        struct sigaction handling = {};
        handling.sa_handler = handler;
        sigfillset(&handling.sa_mask);
        caught_[slot(signal)] = ::sigaction(signal, &handling, nullptr) == 0;
    }
    static std::size_t slot(int signal) { return static_cast<std::size_t>(signal); }

    std::array<bool, NSIG> caught_{};
    std::array<struct sigaction, NSIG> previous_{};
};

// Holds every stop (SIGTSTP) sent during the wait pending, for as long as it lives, so that the
// wait takes it once the terminal has its mode back, and watches for one by Linux's signalfd. No
// handler takes the stop: a stop raised by a handler after it would discard a continue sent in
// between and leave the process stopped. A stop that is ignored or already held is left alone.
class StopsWaitForTheMode
{
public:
    StopsWaitForTheMode()
    {
        struct sigaction handling = {};
        const sigset_t stop = stop_signal();
        ::sigprocmask(SIG_BLOCK, &stop, &previous_mask_);
        if (::sigaction(SIGTSTP, nullptr, &handling) == 0 && handling.sa_handler == SIG_DFL &&
            sigismember(&previous_mask_, SIGTSTP) == 0) {
            stop_requests = ::signalfd(-1, &stop, SFD_CLOEXEC);
        }
    }
    ~StopsWaitForTheMode()
    {
        if (stop_requests >= 0) {
            ::close(stop_requests);
            stop_requests = -1;
        }
        ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); // a stop still pending stops here
    }
    StopsWaitForTheMode(const StopsWaitForTheMode&) = delete;
    StopsWaitForTheMode& operator=(const StopsWaitForTheMode&) = delete;

private:
    sigset_t previous_mask_{};
};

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
    for (;;) {
        const unsigned continued = continues.load();
        while (::tcdrain(keyboard) != 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        if (::tcgetattr(keyboard, &saved_mode) != 0) {
            return false;
        }
        if (in_foreground()) {
            return true;
        }
        // Stopped and continued in the background since the drain: wait for the foreground again.
        if (continues.load() == continued) {
            return false;
        }
    }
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
        stage = waiting; // first: a signal from here on gives back the mode just read
        // A stop and a continue in the background may interrupt the change; after the fg it is
        // made again.
        while (::tcsetattr(keyboard, TCSANOW, &key_mode) != 0) {
            if (errno != EINTR) {
                stage = untouched;
                return;
            }
        }
        set_ = true;
    }
    ~KeyMode()
    {
        if (!set_) {
            return;
        }
        stage = restoring; // a continue from here on does not set the wait's mode again
        while (in_foreground() && ::tcsetattr(keyboard, TCSANOW, &saved_mode) != 0 &&
               errno == EINTR) {
        }
        stage = untouched;
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

    bool is_set() const { return set_; }

private:
    bool set_ = false;
};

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
// signal interrupts the wait; failed when the read fails or the terminal has hung up. A stop sent
// meanwhile is taken on the way. The terminal is read without blocking, so that the wait can
// watch for a stop, but read first each time: in the background the read stops the job (SIGTTIN).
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
        std::array<pollfd, 2> events{{{keyboard, POLLIN, 0}, {stop_requests, POLLIN, 0}}};
        const int ready = ::poll(events.data(), events.size(), poll_timeout(deadline));
        if (ready == 0) {
            return Next::pause;
        }
        if (ready < 0 && errno != EINTR) {
            return Next::failed;
        }
        if ((events[1].revents & POLLIN) != 0) {
            take_stop();
        }
    }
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

// Reads bytes until they make a key that ends the wait, skipping keys that do not. The pause
// that ends a key cut short is measured from its last byte on the monotonic clock.
int read_keys(TerminalEncoding encoding)
{
    KeyReader reader(encoding);
    steady_clock::time_point pause_ends = for_ever; // but while a key is incomplete
    for (;;) {
        unsigned char byte = 0;
        KeyReading reading{};
        switch (next_byte(byte, pause_ends)) {
        case Next::byte:
            reading = reader.take(byte);
            break;
        case Next::pause:
            reading = reader.pause();
            break;
        case Next::failed:
            return 0;
        }
        if (reading.kind == KeyReading::key) {
            return reading.code;
        }
        pause_ends =
            reading.kind == KeyReading::incomplete ? steady_clock::now() + escape_pause : for_ever;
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

int wait_for_key()
{
    if (keyboard < 0) {
        return 0;
    }
    // Destroyed in reverse order: the mode is restored before a stop is let through and the
    // handlers go.
    const SignalsRestoreMode signals;
    const StopsWaitForTheMode stops;
    const KeyMode mode;
    return mode.is_set() ? read_keys(encoding_of(saved_mode)) : 0;
}

} // namespace console
