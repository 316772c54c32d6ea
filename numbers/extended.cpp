#include "numbers/extended.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace figures {

namespace {

using extended_fields::all_ones;
using extended_fields::bias;
using extended_fields::leading_bit;
using extended_fields::quiet_bit;

constexpr Extended infinity(bool negative)
{
    return Extended::from_fields(negative, all_ones, leading_bit);
}

// What the x87 gives for an invalid product such as infinity times zero.
constexpr Extended default_nan = Extended::from_fields(true, all_ones, leading_bit | quiet_bit);

bool is_nan(Extended x)
{
    return x.exponent_field() == all_ones && x.significand() != leading_bit;
}

bool is_infinite(Extended x)
{
    return x.exponent_field() == all_ones && x.significand() == leading_bit;
}

bool is_zero(Extended x)
{
    return x.significand() == 0;
}

// An IEEE binary format's fields widened: its fraction, without the implicit bit, has
// `fraction_bits` bits; its exponent field has `exponent_bits`.
Extended widen(bool negative, unsigned field, std::uint64_t fraction, int fraction_bits,
               int exponent_bits)
{
    const unsigned field_ones = (1u << exponent_bits) - 1;
    const int field_bias = static_cast<int>(field_ones >> 1);
    if (field == field_ones) {
        return fraction == 0 ? infinity(negative)
                             : Extended::from_fields(negative, all_ones,
                                                     leading_bit | quiet_bit |
                                                         fraction << (63 - fraction_bits));
    }
    if (field == 0 && fraction == 0) {
        return Extended::from_fields(negative, 0, 0);
    }
    // The value is significand * 2^(exponent - fraction_bits); a subnormal has no implicit bit
    // and the exponent of the least normal.
    const std::uint64_t significand =
        field == 0 ? fraction : fraction | std::uint64_t{1} << fraction_bits;
    const int exponent = static_cast<int>(std::max(field, 1u)) - field_bias;
    const int shift = std::countl_zero(significand);
    const int normalised_exponent = exponent + (63 - fraction_bits - shift);
    return Extended::from_fields(negative, static_cast<std::uint16_t>(normalised_exponent + bias),
                                 significand << shift);
}

// Whether a value cut to `kept` rounds up to nearest, ties to even: `dropped` holds the bits cut
// off, at its top.
bool rounds_up(std::uint64_t kept, std::uint64_t dropped)
{
    return dropped > leading_bit || (dropped == leading_bit && (kept & 1) != 0);
}

struct Product
{
    std::uint64_t high, low;
};

// The exact 128-bit product from 32-bit halves, since not every compiler has a 128-bit integer.
Product multiply(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t half_mask = 0xFFFFFFFF;
    const std::uint64_t a_low = a & half_mask, a_high = a >> 32;
    const std::uint64_t b_low = b & half_mask, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t high_high = a_high * b_high;
    // Three terms below 2^32 each: no overflow.
    const std::uint64_t middle = (low_low >> 32) + (low_high & half_mask) + (high_low & half_mask);
    return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            middle << 32 | (low_low & half_mask)};
}

// The x87's choice between NaN operands: the larger significand, the positive one on a tie. Every
// NaN here is quiet, since widening makes it so.
Extended propagate_nan(Extended a, Extended b)
{
    if (!is_nan(b)) {
        return a;
    }
    if (!is_nan(a) || b.significand() > a.significand()) {
        return b;
    }
    if (a.significand() > b.significand()) {
        return a;
    }
    return Extended::from_fields(a.negative() && b.negative(), all_ones, a.significand());
}

} // namespace

Extended Extended::from_float(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return widen(bits >> 31 != 0, bits >> 23 & 0xFF, bits & 0x7FFFFF, 23, 8);
}

Extended Extended::from_double(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return widen(bits >> 63 != 0, static_cast<unsigned>(bits >> 52 & 0x7FF), bits & 0xFFFFFFFFFFFFF,
                 52, 11);
}

Extended operator*(Extended a, Extended b)
{
    if (is_nan(a) || is_nan(b)) {
        return propagate_nan(a, b);
    }
    const bool negative = a.negative_ != b.negative_;
    if (is_infinite(a) || is_infinite(b)) {
        return is_zero(a) || is_zero(b) ? default_nan : infinity(negative);
    }
    if (is_zero(a) || is_zero(b)) {
        return Extended(negative, 0, 0);
    }

    // Both significands are in [2^63, 2^64), so the product is in [2^126, 2^128): its top 64 bits
    // start at bit 127 or at bit 126.
    Product product = multiply(a.significand_, b.significand_);
    int exponent = a.exponent_field_ + b.exponent_field_ - bias + 1;
    if (product.high < leading_bit) {
        product = {product.high << 1 | product.low >> 63, product.low << 1};
        --exponent;
    }
    std::uint64_t significand = product.high;
    if (rounds_up(significand, product.low)) {
        if (++significand == 0) {
            significand = leading_bit;
            ++exponent;
        }
    }
    // The figures' products of floats, pi and one third stay far inside the exponent range.
    assert(exponent > 0 && exponent < all_ones);
    return Extended(negative, static_cast<std::uint16_t>(exponent), significand);
}

float Extended::to_float() const
{
    const std::uint32_t sign = negative_ ? 0x80000000 : 0;
    constexpr std::uint32_t float_infinity = 0x7F800000;
    if (exponent_field_ == all_ones) {
        const auto payload = static_cast<std::uint32_t>(significand_ >> 40 & 0x7FFFFF);
        return std::bit_cast<float>(sign | float_infinity | payload);
    }
    const int exponent = exponent_field_ - bias; // the value is in [2^exponent, 2^(exponent + 1))
    if (significand_ == 0 || exponent < -150) {
        return std::bit_cast<float>(sign);
    }
    if (exponent > 127) {
        return std::bit_cast<float>(sign | float_infinity);
    }
    // The significand's bits below the float's last place: 40 for a normal float, more for a
    // subnormal one, whose last place is 2^-149 whatever its size. At most 64 here.
    const int below = 40 + std::max(0, -126 - exponent);
    std::uint64_t kept = below == 64 ? 0 : significand_ >> below;
    const std::uint64_t rest = significand_ << (64 - below); // the dropped bits, at the top
    if (rounds_up(kept, rest)) {
        ++kept;
    }
    // The exponent field goes on top of the significand with its leading bit, so that a carry out
    // of the rounding moves up to the next binade, or to infinity from the largest float.
    const std::uint32_t field_base =
        exponent >= -126 ? static_cast<std::uint32_t>(exponent + 126) : 0;
    return std::bit_cast<float>(sign | ((field_base << 23) + static_cast<std::uint32_t>(kept)));
}

} // namespace figures
