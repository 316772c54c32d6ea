#pragma once

namespace demo {

// Makes an exception that nothing catches end the process with the message
// CR LF "Abnormal program termination" CR LF on standard error and exit status 3.
void report_uncaught_failures();

} // namespace demo
