#include "uncaught_failure.h"

#include "console/console.h"

#include <cstdlib>
#include <exception>
#include <string_view>

namespace demo {

namespace {
constexpr int abnormal_termination_status = 3;

[[noreturn]] void terminate_abnormally()
{
    // Written as raw bytes: the CR LF pairs are part of the message, not a text-mode translation.
    constexpr std::string_view message = "\r\nAbnormal program termination\r\n";
    console::write_error(message);
    std::_Exit(abnormal_termination_status);
}
} // namespace

void report_uncaught_failures()
{
    std::set_terminate(terminate_abnormally);
}

} // namespace demo
