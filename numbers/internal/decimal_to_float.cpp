#include "decimal_to_float.h"

#include "big_integer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace reader {

namespace {

using Limits = std::numeric_limits<float>;
constexpr int significand_bits = Limits::digits;                        // 24
constexpr int lowest_quantum = Limits::min_exponent - significand_bits; // 2^-149, the least float
constexpr int infinity_from = Limits::max_exponent;                     // 2^128
constexpr int truncation_from = infinity_from - 1;                      // 2^127

// A number below 10^-45 is below 2^-149 (about 1.4e-45); one of 10^39 or more is above 2^128
// (about 3.4e38). Both are decided by where their first digit stands.
constexpr int zero_below_order = -45;
constexpr int infinity_from_order = 39;

// The quotient taken has two bits more than the significand at least: a guard bit and one more.
constexpr int quotient_bits = significand_bits + 2;

// Every operand below is the digits times a power of ten, or a power of ten up to
// 10^(kept_digits + 45), shifted by the quotient's bits.
using Operand = BigInteger<power_bits(10, static_cast<int>(kept_digits) - zero_below_order) +
                           quotient_bits + 1>;
// The widest of them: the divisor of kept_digits digits at the least exponent that their order
// does not decide, 10^172 (572 bits), shifted by the quotient's bits.
static_assert([] {
    Operand widest(1);
    widest.multiply_by_power(10, static_cast<int>(kept_digits) - zero_below_order - 1);
    widest.shift_left(quotient_bits);
    return widest.bit_length();
}() == 572 + quotient_bits);

// The number's significant digits, from its first nonzero one.
std::string_view significant(std::string_view digits)
{
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

// Scan: the float, when the place of the first of `count` significant digits decides it alone.
std::optional<float> decided_by_order(std::size_t count, int exponent)
{
    // The number is at least 10^(exponent + count - 1) and below 10^(exponent + count); the count
    // is moved to the other side, where it cannot overflow.
    const int digits = static_cast<int>(count);
    if (exponent <= zero_below_order - digits) {
        return 0.0F;
    }
    if (exponent >= infinity_from_order + 1 - digits) {
        return Limits::infinity();
    }
    return std::nullopt;
}

// numerator / denominator = the number * 2^scale, whose integer part has quotient_bits bits or one
// or two more.
struct Fraction
{
    Operand numerator;
    Operand denominator;
    int scale;
};

// Scale: the digits times 10^exponent as an exact fraction, shifted to the quotient's bits.
Fraction scaled(std::string_view digits, int exponent)
{
    Operand numerator(0);
    for (const char digit : digits) {
        numerator.multiply_add(10, static_cast<std::uint32_t>(digit - '0'));
    }
    Operand denominator(1);
    if (exponent >= 0) {
        numerator.multiply_by_power(10, exponent);
    } else {
        denominator.multiply_by_power(10, -exponent);
    }
    const int scale = quotient_bits - numerator.bit_length() + denominator.bit_length();
    if (scale >= 0) {
        numerator.shift_left(scale);
    } else {
        denominator.shift_left(-scale);
    }
    return {numerator, denominator, scale};
}

// floor(the number * 2^scale), and whether the number is more than that.
struct Quotient
{
    std::uint32_t bits;
    int scale;
    bool inexact;
};

// Compare: the fraction's quotient, taken a bit at a time by comparison and subtraction; a digit
// dropped before the fraction was made leaves the number above it too.
Quotient quotient_of(Fraction fraction, bool dropped_nonzero)
{
    const std::uint32_t bits = long_divide(fraction.numerator, fraction.denominator, quotient_bits);
    return {bits, fraction.scale, fraction.numerator.bit_length() != 0 || dropped_nonzero};
}

// Round: the float of the quotient, nearest with ties to even below 2^127, truncated from there
// up to 2^128; zero below 2^-149 and infinity from 2^128.
float rounded(Quotient quotient)
{
    // 2^binary_order <= the number < 2^(binary_order + 1)
    const int binary_order = static_cast<int>(std::bit_width(quotient.bits)) - 1 - quotient.scale;
    if (binary_order < lowest_quantum) {
        return 0.0F;
    }
    if (binary_order >= infinity_from) {
        return Limits::infinity();
    }
    const int quantum = std::max(binary_order - (significand_bits - 1), lowest_quantum);
    // The quotient's bits below the float's last one: two or more.
    const int cut = quantum + quotient.scale;
    std::uint32_t significand = quotient.bits >> cut;
    if (binary_order < truncation_from) {
        const std::uint32_t below = quotient.bits & ((std::uint32_t{1} << cut) - 1);
        const std::uint32_t half = std::uint32_t{1} << (cut - 1);
        if (below > half || (below == half && (quotient.inexact || (significand & 1) != 0))) {
            ++significand; // a carry to 2^24 is still exact
        }
    }
    return std::ldexp(static_cast<float>(significand), quantum);
}

// The number's float without its sign: the four stages in turn.
float magnitude(const Decimal& number)
{
    const std::string_view digits = significant(number.digits);
    if (digits.empty()) {
        return 0.0F;
    }
    if (const std::optional<float> decided = decided_by_order(digits.size(), number.exponent)) {
        return *decided;
    }
    return rounded(quotient_of(scaled(digits, number.exponent), number.dropped_nonzero));
}

} // namespace

float decimal_to_float(const Decimal& number)
{
    const float value = magnitude(number);
    return number.negative ? -value : value;
}

} // namespace reader
