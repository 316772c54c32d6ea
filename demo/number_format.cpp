#include "demo/number_format.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace demo {

namespace {
constexpr int significant_digits = 6;

// The power of ten of a positive value's leading digit.
constexpr int decimal_exponent(double value)
{
    int exponent = 0;
    for (; value >= 10; value /= 10) {
        ++exponent;
    }
    for (; value < 1; value *= 10) {
        --exponent;
    }
    return exponent;
}

constexpr int digit_count(int value)
{
    return value < 10 ? 1 : 1 + digit_count(value / 10);
}

// Floats span 1.4e-45 to 3.4e38, so an exponent has two digits, the least that is written.
using Limits = std::numeric_limits<float>;
constexpr int exponent_digits =
    std::max(2, digit_count(std::max(-decimal_exponent(Limits::denorm_min()),
                                     decimal_exponent(Limits::max()))));

// The longest text of each notation that %g chooses between: a sign, the digits, a point and
// either the leading zeros of the smallest fixed number ("-0.000123457", at 1e-4) or an exponent
// with its sign ("-1.17549e-38").
constexpr std::size_t longest_fixed = 1 + 1 + 1 + 3 + significant_digits;
constexpr std::size_t longest_exponent = 1 + significant_digits + 1 + 2 + exponent_digits;
constexpr std::size_t longest_text = std::max(longest_fixed, longest_exponent);
} // namespace

std::string format_number(float value)
{
    if (std::isinf(value) || std::isnan(value)) {
        std::string text = std::signbit(value) ? "-" : "+";
        return text + (std::isinf(value) ? "INF" : "NAN");
    }
    // to_chars writes what printf("%.6g") writes in the classic locale, exactly rounded.
    // Every text fits, so to_chars cannot fail here.
    char digits[longest_text];
    static_assert(sizeof digits >= longest_fixed && sizeof digits >= longest_exponent);
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), static_cast<double>(value),
                      std::chars_format::general, significant_digits);
    assert(result.ec == std::errc{});
    return std::string(digits, result.ptr);
}

} // namespace demo
