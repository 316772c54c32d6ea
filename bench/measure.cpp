// Time and peak memory of whole runs of figures-demo: a normal run beside a minimal C program, and
// runs on very long input beside `wc -l` and `cat`.
//
// Usage: figures-demo-bench PROGRAM [MIB] [REPEAT]
//
// The normal run reads examples/dimensions.txt's 2.5 and 4; the minimal C program (minimal.c,
// built with this benchmark) reads the same two floats with scanf and prints a few lines. The long
// inputs: a radius line that begins with MIB MiB of blanks, of carriage returns (which text mode
// drops), of a mix of blank, tab, line feed, vertical tab, form feed and carriage return, of
// empty lines ended by CR LF, or of lines of blanks; and a radius that is a run of MIB MiB of
// digits. Every command is started directly by fork and exec, as a shell would add its own start
// to both sides, with no controlling terminal (so the key wait returns at once) and its output to
// /dev/null; the commands compared take turns, so that a change of the machine's load falls on
// both. The goals: a normal run within 1.1x the C program; on long input, time within 2x of
// `wc -l` and peak memory no more than a normal run's plus 1 MiB. Written in C++ rather than a
// script because a child's peak memory counts its parent's pages from before exec: the parent
// must be small.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long mib = 1024 * 1024;
constexpr int normal_repeat = 301; // a normal run lasts about a millisecond: many, for a median

using Command = std::vector<const char*>;

// The exit status of a child that could not start its program, having said why.
constexpr int not_started = 127;
struct NotStarted
{
};

struct Times
{
    std::vector<double> wall;
    std::vector<double> processor; // user and system
    long peak_kib = 0;             // the largest over the repeats
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// MIB MiB of `body` repeated, then `tail`. Written by a child process, so that the megabyte it
// builds never counts in the peak memory of a later child of this one.
void write_input(const char* path, const std::string& body, long mebibytes, const std::string& tail)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* file = std::fopen(path, "wb");
        if (file == nullptr) {
            std::perror(path);
            ::_exit(1);
        }
        std::string chunk;
        while (chunk.size() < static_cast<std::size_t>(mib)) {
            chunk += body;
        }
        chunk.resize(static_cast<std::size_t>(mib));
        for (long i = 0; i < mebibytes; ++i) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
        }
        std::fwrite(tail.data(), 1, tail.size(), file);
        ::_exit(std::fclose(file) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

// One run of `command` on `input`, added to `times`.
void run_once(const Command& command, const char* input, Times& times)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid(); // no controlling terminal
        ::dup2(::open(input, O_RDONLY), STDIN_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        std::vector<char*> argv;
        for (const char* word : command) {
            argv.push_back(const_cast<char*>(word));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(not_started);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    times.wall.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.processor.push_back(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    if (WIFEXITED(status) && WEXITSTATUS(status) == not_started) {
        throw NotStarted{};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(command[0]) + " did not end normally");
    }
    times.peak_kib = std::max(times.peak_kib, usage.ru_maxrss);
}

// Each command `repeat` times on `input`, taking turns.
std::vector<Times> measure(const std::vector<Command>& commands, const char* input, int repeat)
{
    std::vector<Times> times(commands.size());
    for (int i = 0; i < repeat; ++i) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            run_once(commands[c], input, times[c]);
        }
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [MIB] [REPEAT]\n", argv[0]);
        return 2;
    }
    const char* program = argv[1];
    const long mebibytes = argc > 2 ? std::atol(argv[2]) : 64;
    const int repeat = argc > 3 ? std::atoi(argv[3]) : 5;

    char folder[] = "/tmp/figures-demo-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/input";

    // Every failure ends here, so that no input and no folder is left behind.
    int status = 0;
    try {
        write_input(path.c_str(), " ", 0, "2.5\n4\n"); // examples/dimensions.txt
        const std::vector<Times> normal =
            measure({{program}, {MINIMAL_C_PROGRAM}}, path.c_str(), normal_repeat);
        const double normal_ratio = median(normal[0].wall) / median(normal[1].wall);
        std::printf("normal run (median of %d)   %9s %9s %12s\n", normal_repeat, "wall",
                    "processor", "peak");
        const char* const names[] = {"figures-demo", "minimal C program"};
        for (std::size_t i = 0; i < normal.size(); ++i) {
            std::printf("  %-26s %8.3fms %8.3fms %8ld KiB\n", names[i],
                        median(normal[i].wall) * 1e3, median(normal[i].processor) * 1e3,
                        normal[i].peak_kib);
        }
        std::printf("  ratio %.2fx wall, %.2fx processor  %s\n\n", normal_ratio,
                    median(normal[0].processor) / median(normal[1].processor),
                    normal_ratio <= 1.1 ? "met" : "MISSED");

        struct Input
        {
            std::string name;
            std::string body;
            std::string tail;
        };
        const std::string size = std::to_string(mebibytes) + " MiB of ";
        const std::vector<Input> inputs = {
            {size + "blanks", " ", "2.5\n4\n"},
            {size + "digits", "7", "\n4\n"},
            {size + "carriage returns", "\r", "2.5\n4\n"},
            {size + "mixed whitespace", " \t\n\v\f\r", "2.5\n4\n"},
            {size + "CR LF pairs", "\r\n", "2.5\n4\n"},
            {size + "lines of blanks", std::string(79, ' ') + "\n", "2.5\n4\n"},
        };
        std::printf("%-28s %14s %14s %14s %6s  %s\n", "input (median)", "figures-demo", "wc -l",
                    "cat", "x wc", "goals");
        for (const Input& input : inputs) {
            write_input(path.c_str(), input.body, mebibytes, input.tail);
            const std::vector<Times> runs =
                measure({{program}, {"wc", "-l"}, {"cat"}}, path.c_str(), repeat);
            const double ratio = median(runs[0].wall) / median(runs[1].wall);
            const bool met = runs[0].peak_kib <= normal[0].peak_kib + 1024 && ratio <= 2;
            std::printf("%-28s", input.name.c_str());
            for (const Times& times : runs) {
                std::printf(" %6.3fs %5ldK", median(times.wall), times.peak_kib);
            }
            std::printf(" %6.2f  %s\n", ratio, met ? "met" : "MISSED");
        }
    } catch (const NotStarted&) {
        status = 1; // the child said why
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        status = 1;
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
    return status;
}
