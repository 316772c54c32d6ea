#pragma once

// Two computations of the figures' arithmetic that share nothing with figures::Extended, to check
// it against: exact integer arithmetic in base 2^16 with rounding bit by bit, on every platform,
// and on x86 the x87's own long double.

#include "numbers/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace figures {
// Failures print the fields.
inline void PrintTo(const Extended& x, std::ostream* out)
{
    *out << (x.negative() ? "-" : "+") << std::hex << x.exponent_field() << ":" << x.significand()
         << std::dec;
}
} // namespace figures

namespace reference {

using figures::Extended;

// A finite nonzero number: significand * 2^exponent.
struct Value
{
    bool negative;
    std::uint64_t significand;
    int exponent;
};

// An unsigned integer of 128 bits as eight base-2^16 digits, least significant first.
using Digits = std::array<std::uint32_t, 8>;

inline Digits schoolbook_product(std::uint64_t a, std::uint64_t b)
{
    Digits product{};
    for (int i = 0; i < 4; ++i) {
        std::uint32_t carry = 0;
        const auto a_digit = static_cast<std::uint32_t>(a >> (16 * i) & 0xFFFF);
        for (int j = 0; j < 4; ++j) {
            const auto b_digit = static_cast<std::uint32_t>(b >> (16 * j) & 0xFFFF);
            const std::uint32_t sum = product[static_cast<std::size_t>(i + j)] + a_digit * b_digit;
            // a_digit * b_digit < 2^32 - 2^17 + 1; adding a digit and a carry below 2^16 each fits.
            const std::uint32_t total = (sum & 0xFFFF) + carry;
            product[static_cast<std::size_t>(i + j)] = total & 0xFFFF;
            carry = (sum >> 16) + (total >> 16);
        }
        product[static_cast<std::size_t>(i + 4)] = carry;
    }
    return product;
}

inline bool bit(const Digits& digits, int index)
{
    return (digits[static_cast<std::size_t>(index / 16)] >> (index % 16) & 1) != 0;
}

// digits * 2^exponent rounded to nearest, ties to even, keeping at most `precision` bits and no
// bit below 2^lowest. Zero when it rounds to zero.
inline Value rounded(bool negative, const Digits& digits, int exponent, int precision, int lowest)
{
    int length = 128;
    while (length > 0 && !bit(digits, length - 1)) {
        --length;
    }
    int drop = length - precision;
    if (exponent + drop < lowest) {
        drop = lowest - exponent;
    }
    std::uint64_t kept = 0;
    for (int i = length - 1; i >= std::max(drop, 0); --i) {
        kept = kept << 1 | (bit(digits, i) ? 1 : 0);
    }
    if (drop > 0) {
        const bool half = drop <= 128 && bit(digits, drop - 1);
        bool beyond = false;
        for (int i = 0; i < std::min(drop - 1, 128); ++i) {
            beyond = beyond || bit(digits, i);
        }
        if (half && (beyond || (kept & 1) != 0) && ++kept == 0) {
            return {negative, std::uint64_t{1} << 63,
                    exponent + drop + 1}; // a carry out of 64 bits
        }
    }
    return {negative, kept, exponent + std::max(drop, 0)};
}

inline Digits digits_of(std::uint64_t value)
{
    return schoolbook_product(value, 1);
}

// A finite nonzero float, exactly.
inline Value exact(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t field = bits >> 23 & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    return field == 0 ? Value{bits >> 31 != 0, fraction, -149}
                      : Value{bits >> 31 != 0, fraction + 0x800000, static_cast<int>(field) - 150};
}

// A finite nonzero product rounded to the extended format's 64 bits.
inline Value times(const Value& a, const Value& b)
{
    return rounded(a.negative != b.negative, schoolbook_product(a.significand, b.significand),
                   a.exponent + b.exponent, 64, -100000);
}

// The fields of a nonzero value whose significand fits 64 bits.
inline Extended fields(const Value& x)
{
    int shift = 0;
    while (shift < 64 && (x.significand << shift >> 63) == 0) {
        ++shift;
    }
    return Extended::from_fields(x.negative,
                                 static_cast<std::uint16_t>(x.exponent - shift + 63 + 16383),
                                 x.significand << shift);
}

// The float bits of a finite nonzero value, rounded as IEEE 754 converts.
inline std::uint32_t float_bits(const Value& x)
{
    const Value nearest = rounded(x.negative, digits_of(x.significand), x.exponent, 24, -149);
    const std::uint32_t sign = x.negative ? 0x80000000 : 0;
    std::uint64_t significand = nearest.significand;
    int exponent = nearest.exponent;
    if (significand == 0) {
        return sign;
    }
    while (significand < 0x800000 && exponent > -149) {
        significand <<= 1;
        --exponent;
    }
    while (significand >= 0x1000000) { // 2^24 after a carry
        significand >>= 1;
        ++exponent;
    }
    if (exponent + 24 > 128) {
        return sign | 0x7F800000;
    }
    if (significand < 0x800000) {
        return sign | static_cast<std::uint32_t>(significand);
    }
    return sign | static_cast<std::uint32_t>(exponent + 150) << 23 |
           static_cast<std::uint32_t>(significand - 0x800000);
}

// pi as the double 0x400921FB54442D18, and one third as the extended 0x3FFD:AAAAAAAAAAAAAAAB.
inline constexpr Value pi{false, 0x1921FB54442D18, 1 - 52};
inline constexpr Value one_third{false, 0xAAAAAAAAAAAAAAAB, 0x3FFD - 16383 - 63};

// The three results of finite nonzero dimensions.
struct Results
{
    Value area, cylinder, cone;
};

inline Results figures_of(float r, float h)
{
    const Value area = times(times(pi, exact(r)), exact(r));
    const Value cylinder = times(area, exact(h));
    return {area, cylinder, times(cylinder, one_third)};
}

} // namespace reference

#if LDBL_MANT_DIG == 64 && (defined(__i386__) || defined(__x86_64__))
#define FIGURES_TEST_X87 1

namespace x87 {

// The fields of an x87 long double, from its bytes.
inline figures::Extended fields(long double x)
{
    unsigned char bytes[sizeof x] = {};
    std::memcpy(bytes, &x, sizeof x);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    const auto sign_and_exponent = static_cast<unsigned>(bytes[8] | bytes[9] << 8);
    return figures::Extended::from_fields(sign_and_exponent >> 15 != 0,
                                          static_cast<std::uint16_t>(sign_and_exponent & 0x7FFF),
                                          significand);
}

inline long double from_fields(const figures::Extended& x)
{
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    std::memcpy(bytes, &significand, sizeof significand);
    const unsigned sign_and_exponent = x.exponent_field() | (x.negative() ? 0x8000u : 0u);
    bytes[8] = static_cast<unsigned char>(sign_and_exponent & 0xFF);
    bytes[9] = static_cast<unsigned char>(sign_and_exponent >> 8);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// While it lives, the x87 rounds to nearest with 64-bit significands, whatever the system set.
class Precision64
{
public:
    Precision64()
    {
        asm volatile("fnstcw %0" : "=m"(saved_));
        const auto control = static_cast<unsigned short>((saved_ & ~0x0F00) | 0x0300);
        asm volatile("fldcw %0" : : "m"(control));
    }
    ~Precision64() { asm volatile("fldcw %0" : : "m"(saved_)); }
    Precision64(const Precision64&) = delete;
    Precision64& operator=(const Precision64&) = delete;

private:
    unsigned short saved_ = 0;
};

struct Results
{
    figures::Extended area, cylinder, cone;
};

// The figures in the hardware's extended format; call with Precision64 alive.
inline Results figures_of(float r, float h)
{
    const volatile long double pi = 3.141592653589793;
    const volatile long double one_third = 0xAAAAAAAAAAAAAAABp-65L;
    const volatile long double radius = r, height = h;
    const volatile long double area = pi * radius * radius;
    const volatile long double cylinder = area * height;
    const volatile long double cone = cylinder * one_third;
    return {fields(area), fields(cylinder), fields(cone)};
}

inline std::uint32_t float_bits(const figures::Extended& x)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(from_fields(x)));
}

} // namespace x87
#endif
