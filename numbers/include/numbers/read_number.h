#pragma once

#include "console/text_input.h"

namespace reader {

// The most digits one number may have: integer part, fraction and exponent together.
inline constexpr int digit_limit = 5132;

// Reads one decimal number from `in` and stores it in `target` as the float it converts to, as a
// formatted extraction would, but by the program's own rules: blanks may follow the sign, there is
// no hexadecimal, inf or nan, and magnitudes out of the float range give infinity or zero without
// a failure. A read that fails leaves `target` as it was and the stream failed.
void read_number(console::TextInput& in, float& target);

} // namespace reader
