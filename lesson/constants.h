#pragma once

// The two constants of the figures' arithmetic: pi, a double widened exactly, and one third in the
// 80-bit extended format.

#include "numbers/extended.h"

#include <numbers>

namespace figures {

// pi as the 64-bit double 3.141592653589793, not the extended value of pi, which has more bits.
inline constexpr double pi = std::numbers::pi;

// One third as the extended value nearest to it, slightly above it: significand
// 0xAAAAAAAAAAAAAAAB with exponent field 0x3FFD, that is times 2^(0x3FFD - 16383 - 63) = 2^-65.
inline constexpr Extended one_third = Extended::from_fields(false, 0x3FFD, 0xAAAAAAAAAAAAAAAB);

} // namespace figures
