#pragma once

#include <string>
#include <sys/types.h>

namespace test_support {

// A file of /proc/PID (such as "stat" or "status"), read by read(2); empty once the process has
// gone, whose read then fails, rather than an exception from a file stream.
std::string proc_text(pid_t pid, const std::string& name);

} // namespace test_support
