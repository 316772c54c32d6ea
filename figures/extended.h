#pragma once

// The 80-bit extended format of the x87, done in integer arithmetic so that every compiler and
// processor gives the same bits: a sign, a 15-bit exponent field biased by 16383 and a 64-bit
// significand whose leading bit is explicit. Only what the figures need is here.

#include <cstdint>

namespace figures {

class Extended
{
public:
    // The value with these fields. A finite nonzero value must have the significand's leading bit
    // set: the figures' products never leave the normal range, so no value here is subnormal.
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
    constexpr Extended(bool negative, std::uint16_t exponent_field, std::uint64_t significand)
        : negative_(negative), exponent_field_(exponent_field), significand_(significand)
    {
    }

    bool negative_;
    std::uint16_t exponent_field_;
    std::uint64_t significand_;
};

} // namespace figures
