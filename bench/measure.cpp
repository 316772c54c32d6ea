// Time and peak memory of whole runs of figures-demo on very long input, beside `wc -l`.
//
// Usage: figures-demo-bench PROGRAM [MIB] [REPEAT]
//
// The inputs: a normal run (2.5 and 4); a radius line that begins with MIB MiB of blanks, of a mix
// of blanks, tabs, line feeds, vertical tabs and form feeds, of lines of blanks, of empty lines
// ended by CR LF, or of carriage returns (which text mode drops);
// and a radius that is a run of MIB MiB of digits. Each run has no controlling terminal, so the
// key wait returns at once, and its output goes to /dev/null. The goals: peak memory no more than
// a normal run's plus 1 MiB, and time within 2x of `wc -l` on the same file. Written in C++ rather
// than a script because a child's peak memory counts its parent's pages from before exec: the
// parent must be small.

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

// The exit status of a child that could not start its program, having said why.
constexpr int not_started = 127;
struct NotStarted
{
};

struct Measure
{
    double seconds = 0; // the median over the repeats
    long peak_kib = 0;  // the largest over the repeats
};

// MIB MiB of `body` repeated, then `tail`.
void write_input(const char* path, const std::string& body, long mebibytes, const std::string& tail)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
    }
    std::string chunk;
    chunk.reserve(static_cast<std::size_t>(mib) + body.size()); // one allocation, as for any body
    while (chunk.size() < static_cast<std::size_t>(mib)) {
        chunk += body;
    }
    chunk.resize(static_cast<std::size_t>(mib));
    for (long i = 0; i < mebibytes; ++i) {
        std::fwrite(chunk.data(), 1, chunk.size(), file);
    }
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
}

Measure measure(const std::vector<const char*>& command, const char* input, int repeat)
{
    std::vector<double> times;
    Measure result;
    for (int i = 0; i < repeat; ++i) {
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
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (WIFEXITED(status) && WEXITSTATUS(status) == not_started) {
            throw NotStarted{};
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw std::runtime_error(std::string(command[0]) + " did not end normally");
        }
        result.peak_kib = std::max(result.peak_kib, usage.ru_maxrss);
    }
    std::sort(times.begin(), times.end());
    result.seconds = times[times.size() / 2];
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [MIB] [REPEAT]\n", argv[0]);
        return 2;
    }
    const char* program = argv[1];
    const long mebibytes = argc > 2 ? std::atol(argv[2]) : 512;
    const int repeat = argc > 3 ? std::atoi(argv[3]) : 5;

    struct Input
    {
        std::string name;
        std::string body;
        long mebibytes;
        std::string tail;
    };
    const std::string size = std::to_string(mebibytes) + " MiB of ";
    const std::vector<Input> inputs = {
        {"normal run", " ", 0, "2.5\n4\n"},
        {size + "blanks", " ", mebibytes, "2.5\n4\n"},
        {size + "mixed whitespace", " \t\n\v\f", mebibytes, "2.5\n4\n"},
        {size + "lines of blanks", std::string(79, ' ') + "\n", mebibytes, "2.5\n4\n"},
        {size + "empty CR LF lines", "\r\n", mebibytes, "2.5\n4\n"},
        {size + "carriage returns", "\r", mebibytes, "2.5\n4\n"},
        {size + "digits", "7", mebibytes, "\n4\n"},
    };

    char folder[] = "/tmp/figures-demo-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/input";

    std::printf("%-28s %9s %12s %9s %6s  %s\n", "input", "time", "peak", "wc -l", "x wc", "goals");
    int status = 0;
    try {
        long normal_peak = 0;
        for (const Input& input : inputs) {
            write_input(path.c_str(), input.body, input.mebibytes, input.tail);
            const Measure run = measure({program}, path.c_str(), repeat);
            const Measure wc = measure({"wc", "-l"}, path.c_str(), repeat);
            ::unlink(path.c_str());
            if (input.mebibytes == 0) {
                normal_peak = run.peak_kib;
            }
            const double ratio = run.seconds / wc.seconds;
            const bool met =
                run.peak_kib <= normal_peak + 1024 && (input.mebibytes == 0 || ratio <= 2);
            std::printf("%-28s %8.3fs %8ld KiB %8.3fs %6.2f  %s\n", input.name.c_str(), run.seconds,
                        run.peak_kib, wc.seconds, ratio, met ? "met" : "MISSED");
        }
    } catch (const NotStarted&) {
        status = 1;
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        status = 1;
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
    return status;
}
