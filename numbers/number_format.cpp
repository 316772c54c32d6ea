#include "numbers/number_format.h"

#include "numbers/extended.h"

#include <algorithm>
#include <array>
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

// A finite float's exact value is significand * 2^exponent, with a significand below 2^24 and an
// exponent from -149 to 104 (from -189 to 64 as the extended format holds it, with the float's
// bits at the top of its 64-bit significand, which are shifted down first), so its decimal digits
// are those of an integer: the value itself, or below 1, significand * 5^-exponent with the point
// -exponent places from its right, as 2^-k is 5^k / 10^k. The largest such integer, below 2^24 *
// 5^149, has 371 bits.
class Natural
{
public:
    explicit Natural(std::uint32_t value) { limbs_[0] = value; }

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= limb_bits;
        }
    }

    // Divides by 10^9, the largest power of ten in a limb, and returns the remainder.
    std::uint32_t divide_by_billion()
    {
        constexpr std::uint32_t billion = 1'000'000'000;
        std::uint64_t remainder = 0;
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            const std::uint64_t dividend = remainder << limb_bits | *limb;
            *limb = static_cast<std::uint32_t>(dividend / billion);
            remainder = dividend % billion;
        }
        return static_cast<std::uint32_t>(remainder);
    }

    bool fits_64_bits() const
    {
        return std::all_of(limbs_.begin() + 2, limbs_.end(),
                           [](std::uint32_t limb) { return limb == 0; });
    }

    std::uint64_t low_64_bits() const { return std::uint64_t{limbs_[1]} << limb_bits | limbs_[0]; }

private:
    static constexpr int limb_bits = 32;
    std::array<std::uint32_t, 12> limbs_{};
};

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
        for (int left = exponent; left > 0; left -= 31) {
            value.multiply(std::uint32_t{1} << std::min(left, 31));
        }
    } else {
        constexpr int five_steps = 13; // 5^13 is the largest power of five in a limb
        for (int left = -exponent; left > 0; left -= five_steps) {
            value.multiply(static_cast<std::uint32_t>(raised(5, std::min(left, five_steps))));
        }
        power = exponent;
    }
    // The digits below those kept and the one that decides: only whether any is nonzero counts.
    bool below_nonzero = false;
    while (!value.fits_64_bits()) {
        below_nonzero = value.divide_by_billion() != 0 || below_nonzero;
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
using Limits = std::numeric_limits<float>;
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
