#include "decimal_to_float.h"

#include "numbers/read_number.h"
#include "support/byte_source.h"
#include "support/floats.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using reader::Decimal;
using reader::decimal_to_float;

using test_support::bits_of;
using test_support::f;
using test_support::infinity;
using test_support::largest;
using test_support::least;

// digits * 10^exponent, written out exactly.
struct Exact
{
    std::string digits;
    int exponent = 0;
};

void multiply(std::string& digits, int factor)
{
    int carry = 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        const int product = (*digit - '0') * factor + carry;
        *digit = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    for (; carry != 0; carry /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    }
}

// m * 2^e in decimal; for a negative e that is m * 5^-e / 10^-e.
Exact dyadic(std::uint64_t m, int e)
{
    Exact x{std::to_string(m)};
    for (; e > 0; --e) {
        multiply(x.digits, 2);
    }
    for (; e < 0; ++e) {
        multiply(x.digits, 5);
        --x.exponent;
    }
    return x;
}

// The number followed by `zeros` zeros and a 1: a little above it.
Exact above(Exact x, int zeros = 0)
{
    x.digits += std::string(static_cast<std::size_t>(zeros), '0') + "1";
    x.exponent -= zeros + 1;
    return x;
}

// One less in the last digit, followed by 9s: a little below the number.
Exact below(Exact x, int nines = 0)
{
    auto digit = x.digits.rbegin();
    for (; *digit == '0'; ++digit) {
        *digit = '9';
    }
    --*digit;
    x.digits += std::string(static_cast<std::size_t>(nines) + 1, '9');
    x.exponent -= nines + 1;
    return x;
}

Exact padded(Exact x, int zeros)
{
    x.digits += std::string(static_cast<std::size_t>(zeros), '0');
    x.exponent -= zeros;
    return x;
}

// A point where the float changes, or a float itself, and what it and its neighbours give.
struct Point
{
    std::string name;
    Exact value;
    float exact;
    float below;
    float above;
};

// Floats at both ends of the subnormals, around 1, 2^24, 2^127 and the largest float, and a few
// in between.
const std::uint32_t float_bits[] = {
    0x00000001, 0x00000002, 0x00000003, 0x00012345, 0x007FFFFF, 0x00800000, 0x00800001, 0x00FFFFFF,
    0x0DA24260, 0x3DCCCCCD, 0x3F7FFFFF, 0x3F800000, 0x3F800001, 0x4B7FFFFF, 0x4B800000, 0x4B800001,
    0x501502F9, 0x7E800000, 0x7EFFFFFE, 0x7EFFFFFF, 0x7F000000, 0x7F000001, 0x7F7FFFFE, 0x7F7FFFFF,
};

// Each float, the point halfway between it and the next float up and the points 3/8 and 5/8 of
// the way, with the results that the conversion's rules give: nearest below 2^127 (a tie to the
// even float), truncated from 2^127 on, zero below 2^-149 and infinity from 2^128 on.
std::vector<Point> points()
{
    const float two_127 = f(0x7F000000);
    std::vector<Point> result;
    for (const std::uint32_t bits : float_bits) {
        const float x = f(bits);
        const float next = f(bits + 1);
        const std::uint32_t field = bits >> 23;
        const std::uint64_t m = (bits & 0x7FFFFF) | (field == 0 ? 0 : 0x800000);
        const int e = field == 0 ? -149 : static_cast<int>(field) - 150; // x = m * 2^e
        const std::string name = testing::PrintToString(x) + " (" + std::to_string(bits) + ")";

        const float under_x = x > two_127 ? f(bits - 1) : x == least ? 0.0F : x;
        result.push_back({name, dyadic(m, e), x, under_x, x});
        if (x < two_127) {
            const float even = bits % 2 == 0 ? x : next;
            result.push_back({"halfway above " + name, dyadic(2 * m + 1, e - 1), even, x, next});
            // Beside the tie, where the bits past the one after the guard bit decide.
            result.push_back({"3/8 above " + name, dyadic(8 * m + 3, e - 3), x, x, x});
            result.push_back({"5/8 above " + name, dyadic(8 * m + 5, e - 3), next, next, next});
        } else {
            result.push_back({"halfway above " + name, dyadic(2 * m + 1, e - 1), x, x, x});
        }
    }
    result.push_back({"halfway to 2^-149", dyadic(1, -150), 0.0F, 0.0F, 0.0F});
    result.push_back({"2^128", dyadic(1, 128), infinity, largest, infinity});
    return result;
}

void expect_same(float actual, float expected)
{
    EXPECT_EQ(bits_of(actual), bits_of(expected)) << actual << " instead of " << expected;
}

TEST(DecimalToFloat, RoundsEveryHalfwayPointAndThresholdByTheRules)
{
    for (const Point& point : points()) {
        SCOPED_TRACE(point.name);
        ASSERT_LE(point.value.digits.size() + 1, reader::kept_digits);
        for (const bool negative : {false, true}) {
            const float sign = negative ? -1.0F : 1.0F;
            const Exact& exact = point.value;
            const Exact under = below(exact);
            expect_same(decimal_to_float({exact.digits, false, negative, exact.exponent}),
                        sign * point.exact);
            expect_same(decimal_to_float({exact.digits, true, negative, exact.exponent}),
                        sign * point.above);
            expect_same(decimal_to_float({under.digits, false, negative, under.exponent}),
                        sign * point.below);
            expect_same(decimal_to_float({under.digits, true, negative, under.exponent}),
                        sign * point.below);
        }
    }
}

float read(const std::string& text)
{
    console::TextInput in(test_support::ByteSource{text + "\n"});
    float value = std::numeric_limits<float>::quiet_NaN();
    reader::read_number(in, value);
    EXPECT_EQ(in.state(), console::TextInput::good) << text.size() << " bytes";
    return value;
}

// The same number with a point and no exponent.
std::string positional(const Exact& x)
{
    const auto point = static_cast<std::ptrdiff_t>(x.digits.size()) + x.exponent;
    if (point >= static_cast<std::ptrdiff_t>(x.digits.size())) {
        return x.digits + std::string(static_cast<std::size_t>(x.exponent), '0');
    }
    if (point <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-point), '0') + x.digits;
    }
    const auto split = static_cast<std::size_t>(point);
    return x.digits.substr(0, split) + "." + x.digits.substr(split);
}

std::string scientific(const Exact& x)
{
    return x.digits + "e" + std::to_string(x.exponent);
}

TEST(DecimalToFloat, StaysExactForThousandsOfDigitsWrittenEitherWay)
{
    for (const Point& point : points()) {
        SCOPED_TRACE(point.name);
        // The 1 of `up` lands on the last digit kept, on the first dropped, or far beyond them.
        const int kept = static_cast<int>(reader::kept_digits);
        const int size = static_cast<int>(point.value.digits.size());
        for (const int length : {0, kept - size - 1, kept - size, 4000}) {
            const Exact exact = padded(point.value, length);
            const Exact up = above(point.value, length);
            const Exact down = below(point.value, length);
            for (const auto write : {positional, scientific}) {
                expect_same(read(write(exact)), point.exact);
                expect_same(read(write(up)), point.above);
                expect_same(read(write(down)), point.below);
                expect_same(read(std::string("-").append(write(up))), -point.above);
            }
        }
    }
}

TEST(DecimalToFloat, DecidesByTheDigitsAlone)
{
    struct Case
    {
        Decimal number;
        float expected;
    };
    const Case cases[] = {
        {{"1", false, false, -1}, f(0x3DCCCCCD)},
        {{"000", false, true, 5}, -0.0F},
        {{"", false, false, 0}, 0.0F},
        {{"0012", false, false, 0}, 12.0F},
        {{"1", false, false, INT_MAX}, infinity},
        {{"1", true, true, INT_MAX - 200}, -infinity},
        {{"1", false, false, INT_MIN}, 0.0F},
        {{"9", true, true, -46}, -0.0F},     // below 10^-45
        {{"14", false, false, -46}, 0.0F},   // 1.4e-45 is still below 2^-149
        {{"15", false, false, -46}, least},  // 1.5e-45
        {{"1", false, false, 39}, infinity}, // 10^39
        {{"34028236", false, false, 31}, largest},
        {{"34028235", true, false, 31}, largest}, // above the largest float: truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number.digits << "e" << c.number.exponent);
        expect_same(decimal_to_float(c.number), c.expected);
    }
}

} // namespace
