#include "demo/number_format.h"

#include <charconv>
#include <cmath>

namespace demo {

namespace {
constexpr int significant_digits = 6;
}

std::string format_number(float value)
{
    if (std::isinf(value) || std::isnan(value)) {
        std::string text = std::signbit(value) ? "-" : "+";
        return text + (std::isinf(value) ? "INF" : "NAN");
    }
    // to_chars writes what printf("%.6g") writes in the classic locale, exactly rounded.
    char digits[32];
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), static_cast<double>(value),
                      std::chars_format::general, significant_digits);
    return std::string(digits, result.ptr);
}

} // namespace demo
