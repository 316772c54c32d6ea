#include "demo/number_format.h"

#include "support/floats.h"

#include <gtest/gtest.h>

namespace {

struct FormatRow
{
    float value;
    const char* text;
};

// Values as floats, as the run hands them over: 6 significant digits, %g's choice of notation.
constexpr FormatRow format_table[] = {
    {3.14159274f, "3.14159"},
    {19.6349545f, "19.635"},
    {26.1799393f, "26.1799"},
    {78.5398178f, "78.5398"},
    {104719.758f, "104720"},
    {314159.281f, "314159"},
    {1570796.38f, "1.5708e+06"},
    {3141592.75f, "3.14159e+06"},
    {0.000314159266f, "0.000314159"},
    {0.000104719755f, "0.00010472"},
    {3.14159265e-06f, "3.14159e-06"},
    {-18.8495560f, "-18.8496"},
    {3.14159265e+38f, "3.14159e+38"},
    {0.0f, "0"},
    {-0.0f, "-0"},
    {100000.0f, "100000"},
    {1000000.0f, "1e+06"},
    {0.0001f, "0.0001"},
    {0.00001f, "1e-05"},
    {1.4e-45f, "1.4013e-45"},
    {3.40282347e+38f, "3.40282e+38"},
    // Exactly halfway at the sixth digit: ties go to the even digit.
    {100000.5f, "100000"},
    {100001.5f, "100002"},
    {1234565.0f, "1.23456e+06"},
    {1234575.0f, "1.23458e+06"},
    {999999.5f, "1e+06"},
    // The longest texts, in either notation.
    {-1.17549435e-38f, "-1.17549e-38"},
    {-0.000123456791f, "-0.000123457"},
    {-9.99999e-05f, "-9.99999e-05"},
    {-0.000999999f, "-0.000999999"},
    {-3.40282347e+38f, "-3.40282e+38"},
};

TEST(NumberFormat, GeneralNotationWithSixDigits)
{
    for (const FormatRow& row : format_table) {
        EXPECT_EQ(demo::format_number(row.value), row.text) << row.text;
    }
}

TEST(NumberFormat, InfinitiesAndNotANumberWithTheirSign)
{
    EXPECT_EQ(demo::format_number(test_support::infinity), "+INF");
    EXPECT_EQ(demo::format_number(-test_support::infinity), "-INF");
    EXPECT_EQ(demo::format_number(test_support::f(0x7FC00000)), "+NAN");
    EXPECT_EQ(demo::format_number(test_support::f(0xFFC00000)), "-NAN");
}

} // namespace
