#pragma once

#include <string>

namespace demo {

// A number as the run prints it: the float widened to a double in general notation with six
// significant digits, ties to even, "." as the point, no grouping, whatever the locale; trailing
// zeros dropped; an exponent of at least two digits with its sign. Infinities print as "+INF" and
// "-INF", not-a-number values as "+NAN" and "-NAN".
std::string format_number(float value);

} // namespace demo
