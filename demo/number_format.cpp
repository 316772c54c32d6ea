#include "demo/number_format.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace demo {

namespace {
constexpr int significant_digits = 6;

// The longest text: a sign, six digits, a point and four bytes more, either the zeros of the
// smallest fixed notation ("-0.000123457", at 1e-4) or an exponent, which for a float never has
// more than two digits ("-1.17549e-38"; floats span 1e-45 to 3e38).
constexpr std::size_t longest_text = 1 + significant_digits + 1 + 4;
} // namespace

std::string format_number(float value)
{
    if (std::isinf(value) || std::isnan(value)) {
        std::string text = std::signbit(value) ? "-" : "+";
        return text + (std::isinf(value) ? "INF" : "NAN");
    }
    // to_chars writes what printf("%.6g") writes in the classic locale, exactly rounded.
    char digits[longest_text];
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), static_cast<double>(value),
                      std::chars_format::general, significant_digits);
    if (result.ec != std::errc{}) {
        throw std::logic_error("a number's text is longer than its buffer");
    }
    return std::string(digits, result.ptr);
}

} // namespace demo
