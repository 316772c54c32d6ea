#pragma once

// The 80-bit extended format of the x87, done in integer arithmetic so that every compiler and
// processor gives the same bits: a sign, a 15-bit exponent field biased by 16383 and a 64-bit
// significand whose leading bit is explicit. Only what the figures need is here.
//
// The domain: the canonical encodings of the values the figures make, in which every value but
// zero has its leading (integer) bit set. That is a zero (exponent field 0, significand 0), a
// normal value (field 1 to 0x7FFE, leading bit set), an infinity (field 0x7FFF, significand the
// leading bit alone) or a quiet NaN (field 0x7FFF, leading and quiet bits set). No subnormal,
// unnormal, pseudo-infinity, pseudo-NaN or signalling NaN: the code here would treat those
// otherwise than the x87 does. A build with assertions checks every value made against it.

#include <cassert>
#include <cstdint>

namespace figures {

// The bits that mark the encodings.
namespace extended_fields {
inline constexpr int bias = 16383;                // the exponent field of 2^0
inline constexpr std::uint16_t all_ones = 0x7FFF; // the exponent field of infinities and NaNs
inline constexpr std::uint64_t leading_bit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
} // namespace extended_fields

class Extended
{
public:
    // The value with these fields, which must be one of the domain's encodings above.
    static constexpr Extended from_fields(bool negative, std::uint16_t exponent_field,
                                          std::uint64_t significand)
    {
        return Extended(negative, exponent_field, significand);
    }

    // Exactly the same value; a subnormal is normalised, a signalling NaN made quiet.
    static Extended from_float(float value);
    static Extended from_double(double value);

    // The exact product rounded to 64 bits, to nearest, ties to even. Infinity times zero gives
    // the x87's default NaN, which is negative; a NaN operand gives a NaN, as the x87 chooses it.
    // A finite nonzero product must lie inside the normal range, as the figures' products of
    // floats, pi and one third do by far: no overflow to infinity, no underflow to a subnormal.
    friend Extended operator*(Extended a, Extended b);

    // The nearest float, ties to even: subnormal or zero at the bottom, infinity from the largest
    // float plus half its last place on. A NaN keeps its sign and the top of its significand.
    float to_float() const;

    constexpr bool negative() const { return negative_; }
    constexpr std::uint16_t exponent_field() const { return exponent_field_; }
    constexpr std::uint64_t significand() const { return significand_; }

    // Equal fields, not IEEE equality: a NaN equals itself and +0 differs from -0.
    friend constexpr bool operator==(const Extended&, const Extended&) = default;

private:
    // Every value is made here, so the domain is checked here.
    constexpr Extended(bool negative, std::uint16_t exponent_field, std::uint64_t significand)
        : negative_(negative), exponent_field_(exponent_field), significand_(significand)
    {
        assert(in_domain(exponent_field, significand));
    }

    static constexpr bool in_domain(std::uint16_t exponent_field, std::uint64_t significand)
    {
        using namespace extended_fields;
        if (exponent_field == 0) {
            return significand == 0;
        }
        if (exponent_field == all_ones) {
            const std::uint64_t quiet_nan = leading_bit | quiet_bit;
            return significand == leading_bit || (significand & quiet_nan) == quiet_nan;
        }
        return exponent_field < all_ones && (significand & leading_bit) != 0;
    }

    bool negative_;
    std::uint16_t exponent_field_;
    std::uint64_t significand_;
};

} // namespace figures
