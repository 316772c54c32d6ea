#pragma once

// Runs the built program on a pseudo-terminal of its own, as a user at a terminal would: the
// terminal is its controlling terminal and its standard streams. The test types on the master
// side and reads the screen there; every wait has a time limit, and a program still running at
// the end is killed.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

namespace test_support {

class PseudoTerminal
{
public:
    // A new terminal in the system's standard mode, with nothing running on it yet.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // How the program stands to the terminal, always in a new session of its own.
    enum class Session {
        // The program leads it, with this terminal as its controlling terminal.
        led,
        // A stand-in for a shell leads it and runs the program as a job, in a process group of
        // its own in the terminal's foreground or background. The shell takes the terminal back
        // when the job stops, and hands it over again on continue_in_foreground.
        foreground_job,
        background_job,
        // The program leads it, with no controlling terminal at all.
        without_terminal,
    };

    // Starts `command` with its standard streams on this terminal. A job's process group is not
    // orphaned, so that the kernel stops it for SIGTSTP and SIGTTIN.
    void start(const std::vector<std::string>& command, Session session = Session::led);

    // Sends bytes as typed on the keyboard.
    void type(std::string_view keys);

    // Reads the screen until `text` has been shown; false when it was not within `limit`.
    bool shows(std::string_view text, std::chrono::milliseconds limit);

    // Everything shown so far, after the first time `text` was shown ("" when it never was).
    std::string shown_after(std::string_view text) const;

    // Waits for the program to end; false when it is still running after `limit`.
    bool ends_within(std::chrono::milliseconds limit);
    int exit_status() const { return exit_status_; } // of a normal exit, or -1
    int signal() const { return signal_; }           // that ended the program, or 0

    void send_signal(int signal) const;  // to the program, not to a shell before it
    void signal_shell(int signal) const; // to a job's shell: SIGSTOP holds it, SIGCONT lets it go

    // Whether the program is stopped now, whoever has the terminal.
    bool program_stopped() const;

    // How often the program has stopped running so far, to sleep or for the scheduler: a program
    // that waits without a timer adds none.
    long context_switches() const;

    // Waits until the program is stopped (and a job's shell has the terminal); false when it is
    // not within `limit`.
    bool stopped_within(std::chrono::milliseconds limit);

    // Continues a stopped program as a shell's fg does (SIGCONT sent alone is its bg) and waits
    // until it runs in the foreground; false when it does not within `limit`. A job's shell handles
    // every stop before the fg, also one that it had not yet seen when the test saw it.
    bool continue_in_foreground(std::chrono::milliseconds limit);

    // Resizes the terminal, as its window is resized: its foreground gets a SIGWINCH.
    void set_window_size(unsigned short rows, unsigned short columns) const;

    // Closes the master side, as a terminal window that is closed.
    void hang_up();

    // The terminal's mode as the program sees it now, and a change of it.
    termios mode() const;
    void set_mode(const termios& mode) const;

    // Waits until the terminal's line input is off, as it is while the program waits for a key;
    // false when it was not within `limit`.
    bool line_input_off_within(std::chrono::milliseconds limit);

    // Waits until everything typed has been read from the terminal: its input queue is empty;
    // false when it was not within `limit`.
    bool input_read_within(std::chrono::milliseconds limit);

    // Takes what is still queued on the terminal for a reader, such as a shell after the program.
    std::string unread_input();

private:
    void read_screen(std::chrono::milliseconds limit);
    // Reads the screen until `condition` holds; false when it does not within `limit`. Every wait
    // of a test is this one.
    bool within(std::chrono::milliseconds limit, const std::function<bool()>& condition);
    bool ended(); // reaps the session's leader if it has ended, keeping how it ended
    bool program_has_terminal() const; // its process group is in the terminal's foreground

    int master_ = -1;
    int slave_ = -1;
    int child_ = -1;   // the session's leader
    int program_ = -1; // the program: the leader, or its job
    std::string screen_;
    int exit_status_ = -1;
    int signal_ = 0;
};

// Expects a terminal's mode to be `expected`: every flag and control character.
void expect_mode(const termios& actual, const termios& expected);

} // namespace test_support
