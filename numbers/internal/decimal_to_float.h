#pragma once

// The conversion of a decimal number to a 32-bit float, exact for any number of digits and the
// same on every platform: integer arithmetic only, no library conversion.

#include <cstddef>
#include <string_view>

namespace reader {

// Every point where the float a number converts to changes (halfway between two floats, 2^-149,
// 2^127 and 2^128) has at most 113 significant digits. So the first 128 significant digits of a
// number, and whether a nonzero digit came after them, decide its float exactly.
inline constexpr std::size_t kept_digits = 128;

// digits * 10^exponent, slightly more when a nonzero digit was dropped after the digits.
struct Decimal
{
    std::string_view digits; // "0" to "9", at most kept_digits of them; leading zeros are allowed
    bool dropped_nonzero = false;
    bool negative = false;
    int exponent = 0;
};

// The float the number converts to, with its sign: zero below 2^-149, the nearest float (ties to
// even) up to 2^127, truncated toward zero from 2^127 up to 2^128, infinity from 2^128 on.
float decimal_to_float(const Decimal& number);

} // namespace reader
