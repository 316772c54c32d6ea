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

// Floats span 1.4e-45 to 3.4e38, so an exponent has two digits, the least that is written.
using Limits = std::numeric_limits<float>;
static_assert(Limits::denorm_min() >= 1e-99 && Limits::max() < 1e99);

// The longest text of each notation that %g chooses between: the smallest fixed number, at 1e-4,
// is a sign, "0.", three zeros and the digits ("-0.000123457"); a number with an exponent is a
// sign, the digits, a point, "e-" and the exponent's two digits ("-1.17549e-38").
constexpr std::size_t longest_fixed = 1 + 2 + 3 + significant_digits;
constexpr std::size_t longest_exponent = 1 + significant_digits + 1 + 2 + 2;
constexpr std::size_t longest_text = std::max(longest_fixed, longest_exponent);
} // namespace

std::string format_number(float value)
{
    if (std::isinf(value) || std::isnan(value)) {
        std::string text = std::signbit(value) ? "-" : "+";
        return text + (std::isinf(value) ? "INF" : "NAN");
    }
    // to_chars writes what printf("%.6g") writes in the classic locale, exactly rounded. Every
    // text fits, so it cannot fail here.
    char digits[longest_text];
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), static_cast<double>(value),
                      std::chars_format::general, significant_digits);
    assert(result.ec == std::errc{});
    return std::string(digits, result.ptr);
}

} // namespace demo
