#pragma once

// The constants and the floating-point setting that the figures' arithmetic is defined by. The
// results come out to the bit only in the 80-bit extended format, which long double is on x86.

#include <bit>
#include <cstdint>

namespace figures {

// pi as the 64-bit double 3.141592653589793, not the extended value of pi, which has more bits.
inline constexpr double pi = std::bit_cast<double>(std::uint64_t{0x400921FB54442D18});

// One third as the extended value nearest to it, slightly above it: significand
// 0xAAAAAAAAAAAAAAAB with exponent field 0x3FFD, that is times 2^(0x3FFD - 16383 - 63) = 2^-65.
inline constexpr long double one_third = 0xAAAAAAAAAAAAAAABp-65L;

// Sets the floating-point environment for the whole run: round to nearest, and on the x87 a
// precision of 64 significant bits. Called once at the start.
void use_extended_precision();

} // namespace figures
