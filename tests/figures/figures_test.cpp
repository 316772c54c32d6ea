#include "figures/arithmetic.h"
#include "figures/figures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using figures::konus;
using figures::zilindr;

// A cone with the given dimensions; only a derived class may store them outside vvod.
struct cone_of : konus
{
    cone_of(float radius, float height)
    {
        r = radius;
        h = height;
    }
};

float f(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

std::uint32_t bits_of(long double result)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(result));
}

TEST(Constants, PiIsTheDoubleWithItsBitPattern)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(figures::pi), 0x400921FB54442D18u);
}

TEST(Constants, OneThirdHasExponentField3FFDAndSignificandAAAB)
{
    int exponent = 0;
    const long double fraction = std::frexp(figures::one_third, &exponent);
    // 0.AAAA...AB (hex) times 2^-1: the exponent field 0x3FFD is 16383 - 2.
    EXPECT_EQ(exponent, 0x3FFD - 16383 + 1);
    EXPECT_EQ(static_cast<std::uint64_t>(std::ldexp(fraction, 64)), 0xAAAAAAAAAAAAAAABu);
#if LDBL_MANT_DIG == 64
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &figures::one_third, sizeof bytes);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    EXPECT_EQ(significand, 0xAAAAAAAAAAAAAAABu);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 0x3FFD);
#endif
}

#if defined(__i386__) || defined(__x86_64__)
TEST(Constants, ExtendedPrecisionIsSetWhateverTheX87HadBefore)
{
    // Single precision and rounding toward zero: the opposite of what the run needs.
    unsigned short control = 0x0C7F;
    asm volatile("fldcw %0" : : "m"(control));
    figures::use_extended_precision();
    volatile long double third = 1.0L;
    third = third / 3.0L;
    // 1/3 to nearest with a 64-bit significand is exactly the constant.
    EXPECT_EQ(third, figures::one_third);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
#endif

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
    EXPECT_EQ(std::string_view(as_cone->imya()), "\x8A\xAE\xAD\xE3\xE1");
    EXPECT_EQ(std::string_view(as_cylinder->imya()), "\x96\xA8\xAB\xA8\xAD\xA4\xE0");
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
    const long double beyond = cone_of(f(0x5F106EBB), 1).ploshad();
    EXPECT_GT(beyond, static_cast<long double>(FLT_MAX));
    EXPECT_TRUE(std::isfinite(beyond));
    // Both dimensions at the largest float stay finite in extended precision.
    EXPECT_TRUE(std::isfinite(cone_of(FLT_MAX, FLT_MAX).zilindr::obem()));

    const float inf = std::numeric_limits<float>::infinity();
    const cone_of infinite_radius(inf, -2);
    EXPECT_EQ(infinite_radius.ploshad(), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(infinite_radius.obem(), -std::numeric_limits<long double>::infinity());
    EXPECT_EQ(cone_of(1, inf).obem(), std::numeric_limits<long double>::infinity());
    EXPECT_TRUE(std::isnan(cone_of(std::numeric_limits<float>::quiet_NaN(), 1).obem()));
}

} // namespace
