// Standard streams on pipes that another process made non-blocking: the program waits for them
// to be ready and loses nothing. And a file that may not grow, which only POSIX has.

#include "support/program.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using test_support::Outcome;

const std::string expected = test_support::run_output("19.635", "26.1799", "78.5398");

struct Pipe
{
    int read = -1;
    int write = -1;

    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read = ends[0];
        write = ends[1];
    }
};

void make_non_blocking(int fd)
{
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

TEST(PosixStreams, AFullNonBlockingOutputPipeDrainedLaterReceivesEveryByte)
{
    Pipe in;
    ASSERT_EQ(::write(in.write, "2.5\n4\n", 6), 6);
    ::close(in.write);

    Pipe out;
    make_non_blocking(out.write);
    std::string filler;
    for (const std::string chunk(4096, 'x'); ::write(out.write, chunk.data(), chunk.size()) > 0;) {
        filler += chunk;
    }
    ASSERT_EQ(errno, EAGAIN);
    // A pipe also takes any smaller write it has room for: fill it to the last byte.
    while (::write(out.write, "x", 1) == 1) {
        filler += 'x';
    }

    const pid_t pid = test_support::start_program(in.read, out.write, STDERR_FILENO);
    ::close(in.read);
    ::close(out.write);
    const auto drained_after = 1s; // the program meets the full pipe and must wait
    std::this_thread::sleep_for(drained_after);
    Outcome outcome;
    test_support::collect_output(out.read, outcome);
    test_support::finish_program(pid, outcome);

    ASSERT_FALSE(outcome.timed_out);
    ASSERT_EQ(outcome.output.substr(0, filler.size()), filler);
    EXPECT_EQ(outcome.output.substr(filler.size()), expected);
    EXPECT_EQ(outcome.exit_status, 0);
    // A program that retried the write at once would have used the processor all along.
    EXPECT_LT(outcome.cpu_seconds, std::chrono::duration<double>(drained_after).count() / 2);
}

TEST(PosixStreams, NumbersArrivingSlowlyOnANonBlockingInputPipeAreReadWithoutSpinning)
{
    Pipe in;
    Pipe out;
    make_non_blocking(in.read);
    const pid_t pid = test_support::start_program(in.read, out.write, STDERR_FILENO);
    ::close(in.read);
    ::close(out.write);

    // Pieces end inside the numbers, and the first one comes after the program's first read.
    const auto gap = 250ms;
    for (const std::string piece : {"2", ".", "5\n4", "\n"}) {
        std::this_thread::sleep_for(gap);
        if (::write(in.write, piece.data(), piece.size()) < 0) {
            break; // the program has gone: the checks below say how it ended
        }
    }
    ::close(in.write);
    Outcome outcome;
    test_support::collect_output(out.read, outcome);
    test_support::finish_program(pid, outcome);

    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output, expected);
    EXPECT_EQ(outcome.exit_status, 0);
    // A program that retried the read at once would have used the processor all along.
    EXPECT_LT(outcome.cpu_seconds, std::chrono::duration<double>(2 * gap).count());
}

TEST(PosixStreams, OutputOverTheFileSizeLimitIsLostWithoutKillingTheProgram)
{
    // Each write fails with EFBIG, and none ends the process by SIGXFSZ: the run goes on to its
    // end, and its exit status tells that its output was lost.
    const auto outcome =
        test_support::run_program("2.5\n4\n", test_support::Output::over_file_size_limit);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_status, test_support::lost_output);
    EXPECT_EQ(outcome.error, "");
}

} // namespace
