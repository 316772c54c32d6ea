#include "numbers/number_format.h"

#include "support/floats.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <algorithm>
#include <atomic>
#include <thread>
#endif

namespace {

using test_support::bits_of;
using test_support::f;

// What the format must write for a finite float, by another conversion than the one under test:
// glibc's printf("%.6g") where the C library is glibc; elsewhere the C++ library's to_chars with
// the same precision, which rounds the exact value as glibc does (the WebAssembly build's libc++,
// MinGW's libstdc++).
std::string expected_text(float value)
{
    char text[32];
#ifdef __GLIBC__
    const int length = std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return std::string(text, static_cast<std::size_t>(length));
#else
    const auto result = std::to_chars(std::begin(text), std::end(text), static_cast<double>(value),
                                      std::chars_format::general, 6);
    return std::string(text, result.ptr);
#endif
}

// A small generator with one sequence on every build.
class Random
{
public:
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 32);
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15;
};

// Hands `check` the floats where the format has a decision to make, and as many more at random.
template <class Check>
void for_each_sample(Check check)
{
    Random random;
    // Every exponent, subnormals among them: the ends of its significands, single bits, and some
    // at random, with either sign.
    for (std::uint32_t field = 0; field < 0xFF; ++field) {
        std::vector<std::uint32_t> fractions = {0, 1, 2, 3, 0x400000, 0x7FFFFE, 0x7FFFFF};
        for (std::uint32_t bit = 0; bit < 23; ++bit) {
            fractions.push_back(std::uint32_t{1} << bit);
        }
        for (int i = 0; i < 64; ++i) {
            fractions.push_back(random.next() & 0x7FFFFF);
        }
        for (const std::uint32_t fraction : fractions) {
            check(f(field << 23 | fraction | (random.next() & 0x80000000)));
        }
    }
    // Both ends of each decade, where the exponent and perhaps the notation change, and where six
    // digits of nines round up to the next decade: the floats around 10^k and 9.999995 * 10^k.
    for (int k = -45; k <= 38; ++k) {
        for (const char* form : {"1e%d", "9.999995e%d", "9.99999e%d", "1.000005e%d"}) {
            char text[32];
            std::snprintf(text, sizeof text, form, k);
            const std::uint32_t near = bits_of(std::strtof(text, nullptr));
            for (std::uint32_t step = 0; step <= 8; ++step) {
                if (near + step >= 4) {
                    check(f(near + step - 4));
                }
            }
        }
    }
    // Every tie that six digits can meet: (d + 1/2) * 10^k with six digits d is a float when
    // (2d + 1) * 5^k is an integer below 2^24, for k from -9 (5^9 divides 2d + 1) to 2.
    for (int k = -9; k <= 2; ++k) {
        for (std::uint64_t odd = 200001; odd < 2000000; odd += 2) {
            std::uint64_t scaled = odd; // (2d + 1) * 5^k
            bool integer = true;
            for (int i = 0; i < (k < 0 ? -k : k); ++i) {
                integer = integer && (k > 0 || scaled % 5 == 0);
                scaled = k > 0 ? scaled * 5 : scaled / 5;
            }
            if (integer && scaled < (std::uint64_t{1} << 24)) {
                // (2d + 1) * 10^k / 2 = scaled * 2^(k - 1)
                check(std::ldexp(static_cast<float>(scaled), k - 1));
            }
        }
    }
    for (int i = 0; i < 200000; ++i) {
        check(f(random.next()));
    }
}

TEST(NumberFormat, TheExactValueRoundedAsPrintfDoesOnAWideSample)
{
    int compared = 0;
    int mismatched = 0;
    for_each_sample([&](float value) {
        if (std::isfinite(value)) {
            ++compared;
            const std::string expected = expected_text(value);
            if (demo::format_number(value) != expected && ++mismatched <= 10) {
                ADD_FAILURE() << "float bits " << std::hex << bits_of(value) << ": "
                              << demo::format_number(value) << " instead of " << expected;
            }
        }
    });
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(compared, 2000000);
}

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
    // A 5 after the sixth digit, then zeros, and the nonzero digits below it only in the limbs
    // that the division by 10^9 drops: not a tie, so up (3.378965000011e-40, 4.453845000056e-40).
    {f(0x0003ADEB), "3.37897e-40"},
    {f(0x0004D98D), "4.45385e-40"},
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

#ifdef __GLIBC__
// All 2^32 floats against glibc's printf, in parallel: some minutes of every processor, so not in
// the suite; run it with --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat'.
TEST(NumberFormat, DISABLED_EveryFloat)
{
    std::atomic<std::uint64_t> matched{0};
    std::atomic<std::uint64_t> first_mismatch{UINT64_MAX};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::uint64_t count = 0;
            for (std::uint64_t bits = t; bits <= UINT32_MAX; bits += threads) {
                const float value = f(static_cast<std::uint32_t>(bits));
                const std::string expected = std::isnan(value)
                                                 ? (std::signbit(value) ? "-NAN" : "+NAN")
                                             : std::isinf(value) ? (value < 0 ? "-INF" : "+INF")
                                                                 : expected_text(value);
                if (demo::format_number(value) == expected) {
                    ++count;
                } else {
                    std::uint64_t seen = first_mismatch.load();
                    while (bits < seen && !first_mismatch.compare_exchange_weak(seen, bits)) {
                    }
                }
            }
            matched += count;
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::printf("%llu of 2^32 floats formatted as printf(\"%%.6g\") writes them\n",
                static_cast<unsigned long long>(matched.load()));
    EXPECT_EQ(matched.load(), std::uint64_t{1} << 32)
        << "first mismatch: float bits " << std::hex << first_mismatch.load();
}
#endif

} // namespace
