// figures-demo: static binding in a class hierarchy, shown with a cone that is asked for its name
// and volume first as a cone and then as a cylinder.

#include "console/console.h"
#include "demo/run.h"
#include "demo/uncaught_failure.h"
#include "figures/arithmetic.h"

int main()
{
    figures::use_extended_precision();
    demo::report_uncaught_failures();
    console::open();
    demo::run();
}
