#include "constants.h"
#include "figures.h"
#include "support/floats.h"
#include "support/reference.h"
#include "support/texts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

using figures::Extended;
using figures::konus;
using figures::zilindr;

// The run's new konus{} is aggregate initialisation, which the README and run.cpp say: konus has
// no data of its own, and its base is value-initialised from the empty braces.
static_assert(std::is_aggregate_v<konus> && !std::is_aggregate_v<zilindr>);

// A cone with the given dimensions; only a derived class may store them outside vvod.
struct cone_of : konus
{
    cone_of(float radius, float height)
    {
        r = radius;
        h = height;
    }
};

using test_support::f;
using test_support::infinity;
using test_support::largest;

// A result as it is printed: rounded to a float.
std::uint32_t bits_of(Extended result)
{
    return test_support::bits_of(result.to_float());
}

constexpr Extended positive_infinity = Extended::from_fields(false, 0x7FFF, 0x8000000000000000);
constexpr Extended negative_infinity = Extended::from_fields(true, 0x7FFF, 0x8000000000000000);
constexpr Extended default_nan = Extended::from_fields(true, 0x7FFF, 0xC000000000000000);
constexpr Extended largest_float = Extended::from_fields(false, 0x407E, 0xFFFFFF0000000000);

bool is_finite(Extended x)
{
    return x.exponent_field() != 0x7FFF;
}

bool is_nan(Extended x)
{
    return !is_finite(x) && x.significand() != 0x8000000000000000;
}

// Orders positive finite values: the exponent field first, then the significand.
std::pair<unsigned, std::uint64_t> magnitude(Extended x)
{
    return {x.exponent_field(), x.significand()};
}

TEST(Constants, PiIsTheDoubleWithItsBitPattern)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(figures::pi), 0x400921FB54442D18u);
}

TEST(Constants, OneThirdIsTheNearestExtendedValueAboveOneThird)
{
    const Extended third = figures::one_third;
    EXPECT_FALSE(third.negative());
    // The value is s * 2^-65 for the field 0x3FFD (16383 - 2), with s in [2^63, 2^64): the last
    // place is 2^-65 throughout [1/4, 1/2).
    EXPECT_EQ(third.exponent_field(), 0x3FFD);
    const std::uint64_t s = third.significand();
    EXPECT_GE(s, std::uint64_t{1} << 63);
    // 3 * s = 2^65 + 1, computed in two words: s = (2^65 + 1) / 3, one third plus 2^-65 / 3, less
    // than half the last place above it.
    const std::uint64_t low = (s << 1) + s;                   // modulo 2^64
    const std::uint64_t high = (s >> 63) + (low < s ? 1 : 0); // the bit shifted out, the carry
    EXPECT_EQ(high, 2u);
    EXPECT_EQ(low, 1u);
#ifdef FIGURES_TEST_X87
    // The hardware's 1/3 rounded to nearest at 64 bits is the same value.
    const x87::Precision64 precision;
    volatile long double one = 1.0L;
    EXPECT_EQ(x87::fields(one / 3.0L), third);
#endif
}

struct ResultRow
{
    float r, h;
    std::uint32_t area, cylinder, cone;
};

// Each result rounded to a float, as bit patterns. r = 1, h = 7 would give 0x41AFEDE0 and
// 0x40EA9280 from an area first rounded to a float.
constexpr ResultRow result_table[] = {
    {1, 1, 0x40490FDB, 0x40490FDB, 0x3F860A92},    {1, 7, 0x40490FDB, 0x41AFEDDF, 0x40EA927F},
    {10, 10, 0x439D1463, 0x4544597C, 0x4482E652},  {2, 3, 0x41490FDB, 0x4216CBE4, 0x41490FDB},
    {2.5f, 4, 0x419D1463, 0x429D1463, 0x41D17084},
};

TEST(Figures, ResultsToTheBit)
{
    for (const ResultRow& row : result_table) {
        const cone_of u(row.r, row.h);
        SCOPED_TRACE(testing::Message() << "r " << row.r << ", h " << row.h);
        EXPECT_EQ(bits_of(u.ploshad()), row.area);
        EXPECT_EQ(bits_of(static_cast<const zilindr&>(u).obem()), row.cylinder);
        EXPECT_EQ(bits_of(u.obem()), row.cone);
    }
}

TEST(Figures, TheStaticTypeChoosesNameAndVolume)
{
    const cone_of cone(2, 3);
    const konus* as_cone = &cone;
    const zilindr* as_cylinder = as_cone;
    EXPECT_EQ(as_cone->imya(), test_support::texts::cone_name);
    EXPECT_EQ(as_cylinder->imya(), test_support::texts::cylinder_name);
    EXPECT_EQ(std::string_view(as_cone->zilindr::imya()), as_cylinder->imya());
    EXPECT_EQ(bits_of(as_cone->obem()), 0x41490FDBu);
    EXPECT_EQ(bits_of(as_cylinder->obem()), 0x4216CBE4u);
    EXPECT_EQ(as_cone->ploshad(), as_cylinder->ploshad());
}

TEST(Figures, SignsAndZeros)
{
    // A negative radius gives the results of its magnitude.
    const cone_of negative_radius(-2.5f, 4);
    EXPECT_EQ(bits_of(negative_radius.ploshad()), 0x419D1463u);
    EXPECT_EQ(bits_of(negative_radius.obem()), 0x41D17084u);
    // A negative height flips the volumes' sign only.
    const cone_of negative_height(2.5f, -4);
    EXPECT_EQ(bits_of(negative_height.ploshad()), 0x419D1463u);
    EXPECT_EQ(bits_of(negative_height.obem()), 0xC1D17084u);
    EXPECT_EQ(bits_of(negative_height.zilindr::obem()), 0xC29D1463u);
    // The volume keeps the sign of h, zero included.
    const cone_of flat(0, -2);
    EXPECT_EQ(bits_of(flat.ploshad()), 0x00000000u);
    EXPECT_EQ(bits_of(flat.obem()), 0x80000000u);
    EXPECT_EQ(bits_of(flat.zilindr::obem()), 0x80000000u);
    const cone_of no_height(3, 0);
    EXPECT_EQ(bits_of(no_height.ploshad()), 0x41E231D6u); // 28.274334, pi * 9
    EXPECT_EQ(bits_of(no_height.obem()), 0u);
}

TEST(Figures, LargeAndInfiniteDimensions)
{
    // The largest radius whose area still fits a float, and the next one up.
    EXPECT_EQ(bits_of(cone_of(f(0x5F106EBA), 1).ploshad()), 0x7F7FFFFEu);
    const Extended beyond = cone_of(f(0x5F106EBB), 1).ploshad();
    EXPECT_FALSE(beyond.negative());
    EXPECT_GT(magnitude(beyond), magnitude(largest_float));
    EXPECT_TRUE(is_finite(beyond));
    EXPECT_EQ(bits_of(beyond), 0x7F800000u);
    // Both dimensions at the largest float stay finite in extended precision.
    EXPECT_TRUE(is_finite(cone_of(largest, largest).zilindr::obem()));

    const float inf = infinity;
    const cone_of infinite_radius(inf, -2);
    EXPECT_EQ(infinite_radius.ploshad(), positive_infinity);
    EXPECT_EQ(infinite_radius.obem(), negative_infinity);
    EXPECT_EQ(cone_of(1, inf).obem(), positive_infinity);
    EXPECT_TRUE(is_nan(cone_of(std::numeric_limits<float>::quiet_NaN(), 1).obem()));
    // Infinity times zero has no value: the x87's default NaN, negative whatever the signs.
    for (const cone_of& undefined : {cone_of(inf, 0), cone_of(-inf, -0.0F), cone_of(0, inf)}) {
        EXPECT_EQ(undefined.obem(), default_nan);
        EXPECT_EQ(undefined.zilindr::obem(), default_nan);
        EXPECT_EQ(bits_of(undefined.obem()), 0xFFC00000u);
    }
    // A NaN dimension makes every result that depends on it a NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(is_nan(cone_of(nan, 1).ploshad()));
    EXPECT_TRUE(is_nan(cone_of(nan, 1).zilindr::obem()));
    EXPECT_FALSE(is_nan(cone_of(1, nan).ploshad()));
    EXPECT_TRUE(is_nan(cone_of(1, nan).zilindr::obem()));
    EXPECT_TRUE(is_nan(cone_of(1, -nan).obem()));
}

// A result as a reference gives it: the fields of the extended format, and rounded to a float.
struct Reference
{
    Extended fields;
    std::uint32_t float_bits;
};

struct References
{
    Reference area, cylinder, cone;
};

void expect_results(float r, float h, const References& references)
{
    const cone_of u(r, h);
    const std::tuple<const char*, Extended, Reference> results[] = {
        {"area", u.ploshad(), references.area},
        {"cylinder", u.zilindr::obem(), references.cylinder},
        {"cone", u.obem(), references.cone},
    };
    for (const auto& [name, computed, reference] : results) {
        EXPECT_EQ(computed, reference.fields) << name;
        EXPECT_EQ(bits_of(computed), reference.float_bits) << name;
    }
}

// Finite nonzero dimensions, by exact integer arithmetic.
References exact(float r, float h)
{
    const auto as_reference = [](const reference::Value& x) {
        return Reference{reference::fields(x), reference::float_bits(x)};
    };
    const reference::Results exact = reference::figures_of(r, h);
    return {as_reference(exact.area), as_reference(exact.cylinder), as_reference(exact.cone)};
}

#ifdef FIGURES_TEST_X87
// Any dimensions, by the x87's long double, which also rounds them to floats.
References x87_hardware(float r, float h)
{
    const x87::Precision64 precision;
    const auto as_reference = [](const Extended& x) { return Reference{x, x87::float_bits(x)}; };
    const x87::Results hardware = x87::figures_of(r, h);
    return {as_reference(hardware.area), as_reference(hardware.cylinder),
            as_reference(hardware.cone)};
}
#endif

void expect_as_references(float r, float h)
{
    SCOPED_TRACE(testing::Message() << "r " << std::hexfloat << r << ", h " << h);
    expect_results(r, h, exact(r, h));
#ifdef FIGURES_TEST_X87
    expect_results(r, h, x87_hardware(r, h));
#endif
}

TEST(Figures, ResultsTableAndMeasuredDimensionsAsTheReferences)
{
    for (const ResultRow& row : result_table) {
        expect_as_references(row.r, row.h);
    }
    // Dimensions for which binary128 or double in place of the extended format print otherwise.
    const std::pair<float, float> measured[] = {
        {4.62969F, 68263.3F}, {0.88988024F, 312.3F}, {3.0513F, 2.2143F}, {9.1702F, 347.14F}};
    for (const auto& [r, h] : measured) {
        expect_as_references(r, h);
    }
}

// Found by searching all 2^23 significands of a dimension for the others fixed, so as to bring
// one rounding within a hair of a tie, or onto one.
const std::pair<float, float> hard_pairs[] = {
    // The area's second product exactly halfway at 64 bits; with h = 1.5 the cylinder's too.
    {0x1.17ddfp+0F, 0x1.8p+0F},
    {0x1.22p+0F, 1},
    // The area within 3.4e-8 of its last float place from a float midpoint; the cone too.
    {0x1.12edf8p+0F, 1},
    {0x1.12edf8p+0F, 0x1.8p+0F},
    // The cylinder exactly halfway at 64 bits, then within 1e-7 of a midpoint below and above.
    {1, 0x1.0002p+0F},
    {1, 0x1.07381ap+0F},
    {1, 0x1.f82a7p+0F},
    {0x1.284cd8p+2F, 0x1.2d99d2p+0F},
    // The cone's product within 7e-8 of a tie at 64 bits, and the cone within 2e-9 of a midpoint.
    {1, 0x1.e8ec86p+0F},
    {0x1.284cd8p+2F, 0x1.6cf862p+0F},
    {1, 0x1.8542b6p+0F},
    {0x1.17ddfp+0F, 0x1.d45b06p+0F},
    // Volumes that land exactly on a float midpoint once rounded to 64 bits: the second rounding
    // breaks the tie to even, not the exact value.
    {0x1.284cd8p+2F, 0x1.0aa74cp+0F},
    {0x1.284cd8p+2F, 0x1.8ffaf2p+0F},
};

TEST(Figures, HardPairsAsTheReferences)
{
    for (const auto& [r, h] : hard_pairs) {
        expect_as_references(r, h);
        // The same significands far down, where the results are subnormal floats, and far up.
        expect_as_references(r * 0x1p-40F, h * 0x1p-50F);
        expect_as_references(r * 0x1p+40F, -h * 0x1p+40F);
    }
}

// Dimensions drawn from all 2^32 bit patterns each: every sign, exponent and special value.
TEST(Figures, RandomDimensionsAsTheReferences)
{
    std::mt19937 random(20240601);
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const float r = f(static_cast<std::uint32_t>(random()));
        const float h = f(static_cast<std::uint32_t>(random()));
        SCOPED_TRACE(testing::Message() << "r " << std::hexfloat << r << ", h " << h);
#ifdef FIGURES_TEST_X87
        expect_results(r, h, x87_hardware(r, h));
#endif
        if (std::isfinite(r) && std::isfinite(h) && r != 0 && h != 0) {
            expect_results(r, h, exact(r, h));
        }
    }
}

} // namespace
