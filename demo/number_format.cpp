#include "demo/number_format.h"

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

// The longest text: a sign, six digits, a point and four bytes more, either the zeros of the
// smallest fixed notation ("-0.000123457", at 1e-4) or an exponent with its sign and two digits
// ("-1.17549e-38").
constexpr std::size_t longest_text = 1 + significant_digits + 1 + 4;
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
