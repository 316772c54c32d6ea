// figures-demo: static binding in a class hierarchy, shown with a cone that is asked for its name
// and volume first as a cone and then as a cylinder.

#include "console/console.h"
#include "console/standard_streams.h"
#include "run.h"
#include "uncaught_failure.h"

// No floating-point environment is set: nothing in the run depends on the rounding mode. The
// figures compute in integers, the reader's conversion ends in an exact ldexp, and the number
// format rounds in integers.
int main()
{
    demo::report_uncaught_failures();
    console::prepare();
    demo::run();
    return console::streams_exit_status();
}
