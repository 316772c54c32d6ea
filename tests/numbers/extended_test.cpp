// The extended format's operations one by one, against tables of known bit patterns, exact
// integer arithmetic and, on x86, the x87 itself.

#include "numbers/extended.h"
#include "support/floats.h"
#include "support/reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

namespace {

using figures::Extended;

constexpr std::uint64_t top = 0x8000000000000000;

Extended x(bool negative, std::uint16_t exponent_field, std::uint64_t significand)
{
    return Extended::from_fields(negative, exponent_field, significand);
}

// A value as it is printed: rounded to a float.
std::uint32_t bits_of(Extended value)
{
    return test_support::bits_of(value.to_float());
}

struct Widening
{
    std::uint32_t float_bits;
    Extended expected;
};

const Widening float_widenings[] = {
    {0x3F800000, x(false, 0x3FFF, top)},                // 1
    {0xC0490FDB, x(true, 0x4000, 0xC90FDB0000000000)},  // -3.1415927
    {0x7F7FFFFF, x(false, 0x407E, 0xFFFFFF0000000000)}, // the largest float
    {0x00800000, x(false, 0x3F81, top)},                // 2^-126, the least normal
    {0x007FFFFF, x(false, 0x3F80, 0xFFFFFE0000000000)}, // the largest subnormal
    {0x00000001, x(false, 0x3F6A, top)},                // 2^-149, the least subnormal
    {0x80000003, x(true, 0x3F6B, 0xC000000000000000)},  // -3 * 2^-149
    {0x00000000, x(false, 0, 0)},
    {0x80000000, x(true, 0, 0)},
    {0x7F800000, x(false, 0x7FFF, top)},
    {0xFF800000, x(true, 0x7FFF, top)},
    {0x7FC00000, x(false, 0x7FFF, 0xC000000000000000)}, // a quiet NaN
    {0xFFC00001, x(true, 0x7FFF, 0xC000010000000000)},  // its payload moves up
    {0x7F800001, x(false, 0x7FFF, 0xC000010000000000)}, // a signalling NaN is made quiet
};

struct DoubleWidening
{
    std::uint64_t double_bits;
    Extended expected;
};

// The run widens only pi, but the conversion takes any double: signs, both ends of the normal
// range, subnormals, infinities and NaNs.
const DoubleWidening double_widenings[] = {
    {0xBFF8000000000000, x(true, 0x3FFF, 0xC000000000000000)},  // -1.5
    {0xC00921FB54442D18, x(true, 0x4000, 0xC90FDAA22168C000)},  // -pi
    {0x7FEFFFFFFFFFFFFF, x(false, 0x43FE, 0xFFFFFFFFFFFFF800)}, // the largest double
    {0x0010000000000000, x(false, 0x3C01, top)},                // 2^-1022, the least normal
    {0x000FFFFFFFFFFFFF, x(false, 0x3C00, 0xFFFFFFFFFFFFF000)}, // the largest subnormal
    {0x800FFFFFFFFFFFFE, x(true, 0x3C00, 0xFFFFFFFFFFFFE000)},
    {0x8000000000000000, x(true, 0, 0)},
    {0xFFF0000000000000, x(true, 0x7FFF, top)},
    {0x7FF8000000000001, x(false, 0x7FFF, 0xC000000000000800)}, // a quiet NaN's payload moves up
    {0x7FF0000000000001, x(false, 0x7FFF, 0xC000000000000800)}, // a signalling NaN is made quiet
};

TEST(Extended, WideningIsExact)
{
    for (const Widening& row : float_widenings) {
        EXPECT_EQ(Extended::from_float(test_support::f(row.float_bits)), row.expected)
            << std::hex << row.float_bits;
    }
    // pi's 53 bits, moved to the top of the significand.
    EXPECT_EQ(Extended::from_double(std::bit_cast<double>(std::uint64_t{0x400921FB54442D18})),
              x(false, 0x4000, 0xC90FDAA22168C000));
    // 2^-1074, the least double.
    EXPECT_EQ(Extended::from_double(std::bit_cast<double>(std::uint64_t{1})),
              x(false, 0x3BCD, top));
    for (const DoubleWidening& row : double_widenings) {
        const double value = std::bit_cast<double>(row.double_bits);
        EXPECT_EQ(Extended::from_double(value), row.expected) << std::hex << row.double_bits;
#ifdef FIGURES_TEST_X87
        const volatile long double hardware = value;
        EXPECT_EQ(row.expected, x87::fields(hardware)) << std::hex << row.double_bits;
#endif
    }
#ifdef FIGURES_TEST_X87
    std::mt19937 random(7);
    for (int i = 0; i < 100000 && !HasFailure(); ++i) {
        const auto bits = static_cast<std::uint32_t>(random());
        const volatile float value = test_support::f(bits);
        const volatile long double hardware = value;
        EXPECT_EQ(Extended::from_float(value), x87::fields(hardware)) << std::hex << bits;
    }
#endif
}

struct Product
{
    Extended a, b, expected;
};

constexpr std::uint16_t one = 0x3FFF; // the exponent field of [1, 2)

// Signs, zeros, infinities and NaNs, as IEEE 754 multiplication and the x87 give them.
const Product special_products[] = {
    {x(false, one, top), x(true, 0, 0), x(true, 0, 0)},
    {x(true, one, top), x(true, 0, 0), x(false, 0, 0)},
    {x(false, 0x4005, top), x(true, 0, 0), x(true, 0, 0)}, // a zero whatever the other's size
    {x(true, 0x7FFF, top), x(true, one, top), x(false, 0x7FFF, top)},
    {x(true, 0x7FFF, top), x(false, 0x7FFF, top), x(true, 0x7FFF, top)},
    {x(false, 0x7FFF, top), x(false, 0, 0), x(true, 0x7FFF, 0xC000000000000000)},
    {x(true, 0, 0), x(true, 0x7FFF, top), x(true, 0x7FFF, 0xC000000000000000)},
    // A NaN goes through with its sign; of two, the larger significand, the positive on a tie.
    {x(true, 0x7FFF, 0xC000000000000005), x(false, 0, 0), x(true, 0x7FFF, 0xC000000000000005)},
    {x(false, 0x7FFF, top), x(true, 0x7FFF, 0xC000000000000005),
     x(true, 0x7FFF, 0xC000000000000005)},
    {x(true, 0x7FFF, 0xC000000000000001), x(false, 0x7FFF, 0xC000000000000002),
     x(false, 0x7FFF, 0xC000000000000002)},
    {x(true, 0x7FFF, 0xC000000000000003), x(true, 0x7FFF, 0xC000000000000002),
     x(true, 0x7FFF, 0xC000000000000003)},
    {x(true, 0x7FFF, 0xC000000000000001), x(false, 0x7FFF, 0xC000000000000001),
     x(false, 0x7FFF, 0xC000000000000001)},
    {x(false, 0x7FFF, 0xC000000000000001), x(true, 0x7FFF, 0xC000000000000001),
     x(false, 0x7FFF, 0xC000000000000001)},
    {x(true, 0x7FFF, 0xC000000000000001), x(true, 0x7FFF, 0xC000000000000001),
     x(true, 0x7FFF, 0xC000000000000001)},
};

TEST(Extended, SpecialProducts)
{
    for (const Product& row : special_products) {
        EXPECT_EQ(row.a * row.b, row.expected)
            << testing::PrintToString(row.a) << " * " << testing::PrintToString(row.b);
#ifdef FIGURES_TEST_X87
        const x87::Precision64 precision;
        const volatile long double a = x87::from_fields(row.a), b = x87::from_fields(row.b);
        EXPECT_EQ(row.expected, x87::fields(a * b));
#endif
    }
}

// Significand pairs whose products round at a tie or next to one, or carry into a new binade.
const std::uint64_t hard_significands[][2] = {
    {0xC000000000000000, 0x8000000000000001}, // exactly halfway, rounded up to even
    {0xC000000000000000, 0x8000000000000003}, // exactly halfway, left at even
    {0xC000000000000000, 0x8000000000000002}, // exact
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, // just above an exact value
    {0xFFFFFFFFFFFFFFFF, 0x8000000000000001}, // just below halfway
    {0xB504F333F9DE6484, 0xB504F333F9DE6484}, // sqrt 2 squared: next to 2
    {0xB504F333F9DE6485, 0xB504F333F9DE6485},
    {0xAAAAAAAAAAAAAAAB, 0xC000000000000000}, // one third times 3/2: halfway
    {0xAAAAAAAAAAAAAAAB, 0xC000000000000003},
    {0x8000000000000001, 0xFFFFFFFFFFFFFFFF}, // rounds up into the next binade
    {0x8000000000000001, 0xFFFFFFFFFFFFFFFE},
    {0x8000000000000000, 0x8000000000000000},
    {0xC90FDAA22168C000, 0x9428D0F400000000},
};

TEST(Extended, ProductsRoundToNearestEvenAt64Bits)
{
    const std::uint16_t fields[][2] = {{one, one}, {0x3F6A, 0x3F6A}, {0x4100, 0x3E00}};
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000 && !HasFailure(); ++i) {
        const bool from_table = i < static_cast<int>(std::size(hard_significands));
        const std::uint64_t a_significand = from_table ? hard_significands[i][0] : random() | top;
        const std::uint64_t b_significand = from_table ? hard_significands[i][1] : random() | top;
        for (const auto& [a_field, b_field] : fields) {
            const Extended a = x(i % 2 != 0, a_field, a_significand);
            const Extended b = x(i % 3 != 0, b_field, b_significand);
            SCOPED_TRACE(testing::PrintToString(a) + " * " + testing::PrintToString(b));
            const reference::Value exact_a{a.negative(), a_significand, a_field - 16383 - 63};
            const reference::Value exact_b{b.negative(), b_significand, b_field - 16383 - 63};
            EXPECT_EQ(a * b, reference::fields(reference::times(exact_a, exact_b)));
#ifdef FIGURES_TEST_X87
            const x87::Precision64 precision;
            const volatile long double hardware_a = x87::from_fields(a);
            const volatile long double hardware_b = x87::from_fields(b);
            EXPECT_EQ(a * b, x87::fields(hardware_a * hardware_b));
#endif
        }
    }
}

struct Narrowing
{
    Extended value;
    std::uint32_t float_bits;
};

const Narrowing narrowings[] = {
    {x(false, 0x3FFF, 0x8000008000000000), 0x3F800000}, // 1 + 2^-24: a tie, to even
    {x(false, 0x3FFF, 0x8000018000000000), 0x3F800002}, // 1 + 3 * 2^-24: a tie, to even
    {x(false, 0x3FFF, 0x8000008000000001), 0x3F800001}, // just above the tie
    {x(true, 0x3FFF, 0x800000FFFFFFFFFF), 0xBF800001},
    {x(false, 0x3FFF, 0xFFFFFF8000000000), 0x40000000}, // carries into 2
    {x(false, 0x407E, 0xFFFFFF0000000000), 0x7F7FFFFF}, // the largest float
    {x(false, 0x407E, 0xFFFFFF7FFFFFFFFF), 0x7F7FFFFF}, // just below its half place more
    {x(false, 0x407E, 0xFFFFFF8000000000), 0x7F800000}, // half a place more: infinity
    {x(true, 0x407F, top), 0xFF800000},                 // -2^128
    {x(false, 0x5000, top), 0x7F800000},
    {x(false, 0x3F81, top), 0x00800000},                // 2^-126
    {x(false, 0x3F80, 0xFFFFFF0000000000), 0x00800000}, // 2^-126 - 2^-150: a tie, to even
    {x(false, 0x3F80, 0xFFFFFE0000000000), 0x007FFFFF}, // the largest subnormal, exactly
    {x(false, 0x3F7F, 0xC000000000000000), 0x00300000}, // 3 * 2^-129
    {x(false, 0x3F6A, top), 0x00000001},                // 2^-149
    {x(false, 0x3F6A, 0xC000000000000000), 0x00000002}, // 3 * 2^-150: a tie, to even
    {x(false, 0x3F6A, 0xBFFFFFFFFFFFFFFF), 0x00000001},
    {x(false, 0x3F69, top), 0x00000000},                // 2^-150: a tie, to even zero
    {x(true, 0x3F69, 0x8000000000000001), 0x80000001},  // just above it
    {x(false, 0x3F68, 0xFFFFFFFFFFFFFFFF), 0x00000000}, // just below 2^-150
    {x(true, 0x0001, top), 0x80000000},
    {x(false, 0, 0), 0x00000000},
    {x(true, 0, 0), 0x80000000},
    {x(false, 0x7FFF, top), 0x7F800000},
    {x(true, 0x7FFF, top), 0xFF800000},
    {x(true, 0x7FFF, 0xC000000000000000), 0xFFC00000}, // the default NaN
    {x(false, 0x7FFF, 0xC000010000000000), 0x7FC00001},
};

TEST(Extended, RoundingToFloat)
{
    for (const Narrowing& row : narrowings) {
        SCOPED_TRACE(testing::PrintToString(row.value));
        EXPECT_EQ(bits_of(row.value), row.float_bits);
        if (row.value.exponent_field() != 0x7FFF && row.value.significand() != 0) {
            const reference::Value exact{row.value.negative(), row.value.significand(),
                                         row.value.exponent_field() - 16383 - 63};
            EXPECT_EQ(reference::float_bits(exact), row.float_bits);
        }
#ifdef FIGURES_TEST_X87
        EXPECT_EQ(x87::float_bits(row.value), row.float_bits);
#endif
    }
    // Random values from below the least subnormal to beyond the largest float.
    std::mt19937_64 random(13);
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const auto field = static_cast<std::uint16_t>(0x3F60 + random() % (0x4085 - 0x3F60));
        // Sparse significands too, so that exact ties come up.
        const std::uint64_t significand =
            i % 2 == 0 ? random() | top : top | (random() & 0xFF0000C000000000);
        const Extended value = x(i % 3 == 0, field, significand);
        SCOPED_TRACE(testing::PrintToString(value));
        const reference::Value exact{value.negative(), significand, field - 16383 - 63};
        EXPECT_EQ(bits_of(value), reference::float_bits(exact));
#ifdef FIGURES_TEST_X87
        EXPECT_EQ(bits_of(value), x87::float_bits(value));
#endif
    }
}

#if GTEST_HAS_DEATH_TEST // none in the WebAssembly build, which starts no process
// Outside the domain the code gives other values than the x87, so a build with assertions stops
// where such a value is made: a subnormal or pseudo-denormal field, an unnormal, a pseudo-infinity
// or pseudo-NaN, a signalling NaN, a field past 15 bits, and products out of the normal range.
TEST(ExtendedDeathTest, ABuildWithAssertionsStopsAtAValueOutsideTheDomain)
{
    const std::uint64_t quiet = 0x4000000000000000;
    EXPECT_DEBUG_DEATH(x(false, 0, top), "in_domain");
    EXPECT_DEBUG_DEATH(x(false, 0, 1), "in_domain");
    EXPECT_DEBUG_DEATH(x(false, one, quiet), "in_domain");
    EXPECT_DEBUG_DEATH(x(true, 0x7FFF, 0), "in_domain");
    EXPECT_DEBUG_DEATH(x(false, 0x7FFF, quiet), "in_domain");
    EXPECT_DEBUG_DEATH(x(false, 0x7FFF, top | 1), "in_domain");
    EXPECT_DEBUG_DEATH(x(false, 0x8000, top), "in_domain");
    const Extended huge = x(false, 0x7FFE, top), tiny = x(false, 1, top);
    EXPECT_DEBUG_DEATH(huge * huge, "exponent");
    EXPECT_DEBUG_DEATH(tiny * tiny, "exponent");
}
#endif

} // namespace
