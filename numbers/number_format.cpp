#include "numbers/number_format.h"

#include "big_integer.h"
#include "numbers/extended.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace demo {

namespace {
constexpr int significant_digits = 6;

constexpr std::uint64_t raised(std::uint64_t base, int exponent)
{
    std::uint64_t result = 1;
    for (; exponent > 0; --exponent) {
        result *= base;
    }
    return result;
}

// The notation changes at 10^-4 and at 10^6: %g's fixed notation holds the exponents from -4 to
// one below the number of significant digits.
constexpr int least_fixed_exponent = -4;

using Limits = std::numeric_limits<float>;
constexpr int least_exponent = Limits::min_exponent - Limits::digits; // 2^-149, the least float

// A finite float's exact value is significand * 2^exponent, with a significand below 2^24 and an
// exponent from -149 to 104 (from -189 to 64 as the extended format holds it, with the float's
// bits at the top of its 64-bit significand, which are shifted down first), so its decimal digits
// are those of an integer: the value itself, or below 1, significand * 5^-exponent with the point
// -exponent places from its right, as 2^-k is 5^k / 10^k.
using Natural = reader::BigInteger<Limits::digits + reader::power_bits(5, -least_exponent)>;
// The widest of them: the largest significand times 5^149.
static_assert([] {
    Natural widest((std::uint32_t{1} << Limits::digits) - 1);
    widest.multiply_by_power(5, -least_exponent);
    return widest.bit_length();
}() == 370);

// digits * 10^exponent, with at most significant_digits digits.
struct Rounded
{
    std::uint64_t digits;
    int exponent;
};

// significand * 2^exponent, not zero, rounded to significant_digits digits, to nearest with ties
// to even, on the exact value.
Rounded round_exactly(std::uint32_t significand, int exponent)
{
    Natural value(significand);
    int power = 0;
    if (exponent >= 0) {
        value.shift_left(exponent);
    } else {
        value.multiply_by_power(5, -exponent);
        power = exponent;
    }
    // The digits below those kept and the one that decides: only whether any is nonzero counts.
    bool below_nonzero = false;
    constexpr std::uint32_t billion = 1'000'000'000; // the largest power of ten in a limb
    while (value.bit_length() > 64) {
        below_nonzero = value.short_divide(billion) != 0 || below_nonzero;
        power += 9;
    }
    std::uint64_t digits = value.low_64_bits();
    constexpr std::uint64_t limit = raised(10, significant_digits);
    for (; digits >= 10 * limit; digits /= 10, ++power) {
        below_nonzero = digits % 10 != 0 || below_nonzero;
    }
    if (digits >= limit) {
        const std::uint64_t decider = digits % 10;
        digits /= 10;
        ++power;
        if (decider > 5 || (decider == 5 && (below_nonzero || digits % 2 != 0))) {
            ++digits;
        }
        if (digits == limit) {
            digits = limit / 10;
            ++power;
        }
    }
    return {digits, power};
}

// The decimal digits of a number below 10^significant_digits, without its trailing zeros.
std::string digit_string(std::uint64_t digits)
{
    while (digits % 10 == 0) {
        digits /= 10;
    }
    std::string text;
    for (; digits != 0; digits /= 10) {
        text.insert(text.begin(), static_cast<char>('0' + digits % 10));
    }
    return text;
}

// The text of digits * 10^exponent as %g writes it with significant_digits digits.
std::string general_notation(Rounded number)
{
    const std::string digits = digit_string(number.digits);
    // The place of the leading digit: the number is d.ddddd * 10^leading.
    int leading = number.exponent;
    for (std::uint64_t rest = number.digits; rest >= 10; rest /= 10) {
        ++leading;
    }
    if (leading < least_fixed_exponent || leading >= significant_digits) {
        std::string text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += '.' + digits.substr(1);
        }
        const int magnitude = leading < 0 ? -leading : leading;
        text += leading < 0 ? "e-" : "e+";
        text += static_cast<char>('0' + magnitude / 10);
        return text + static_cast<char>('0' + magnitude % 10);
    }
    if (leading < 0) {
        return "0." + std::string(static_cast<std::size_t>(-leading - 1), '0') + digits;
    }
    const auto integer_digits = static_cast<std::size_t>(leading) + 1;
    if (digits.size() <= integer_digits) {
        return digits + std::string(integer_digits - digits.size(), '0');
    }
    return digits.substr(0, integer_digits) + '.' + digits.substr(integer_digits);
}

// Floats span 1.4e-45 to 3.4e38, so an exponent has two digits, as general_notation writes it.
static_assert(Limits::denorm_min() >= 1e-99 && Limits::max() < 1e99);
} // namespace

std::string format_number(float value)
{
    // Widened exactly, its fields say which kind of value it is; every NaN quiet, its sign kept.
    using namespace figures::extended_fields;
    const figures::Extended wide = figures::Extended::from_float(value);
    if (wide.exponent_field() == all_ones) {
        return std::string(wide.negative() ? "-" : "+") +
               (wide.significand() == leading_bit ? "INF" : "NAN");
    }
    const std::string sign = wide.negative() ? "-" : "";
    if (wide.significand() == 0) {
        return sign + "0";
    }
    const int trailing_zeros = std::countr_zero(wide.significand());
    const int exponent = wide.exponent_field() - bias - 63 + trailing_zeros;
    return sign + general_notation(round_exactly(
                      static_cast<std::uint32_t>(wide.significand() >> trailing_zeros), exponent));
}

} // namespace demo
