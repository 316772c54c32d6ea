#include "decimal_to_float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reader {

namespace {

using Limits = std::numeric_limits<float>;
constexpr int significand_bits = Limits::digits;                        // 24
constexpr int lowest_quantum = Limits::min_exponent - significand_bits; // 2^-149, the least float
constexpr int infinity_from = Limits::max_exponent;                     // 2^128
constexpr int truncation_from = infinity_from - 1;                      // 2^127

// A number below 10^-45 is below 2^-149 (about 1.4e-45); one of 10^39 or more is above 2^128
// (about 3.4e38). Both are decided by where their first digit stands.
constexpr int zero_below_order = -45;
constexpr int infinity_from_order = 39;

// The quotient taken has two bits more than the significand at least: a guard bit and one more.
constexpr int quotient_bits = significand_bits + 2;

// An unsigned integer of fixed size, big enough for every operand below: the digits times a power
// of ten, or a power of ten up to 10^(kept_digits + 45), shifted by the quotient's bits. A decimal
// digit takes less than four bits.
class BigInt
{
public:
    explicit BigInt(std::uint32_t value) { limbs_[0] = value; }

    void multiply_add(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (auto& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= limb_bits;
        }
    }

    void multiply_by_power_of_ten(int exponent)
    {
        constexpr int step = 9; // 10^9 is the largest power of ten in a limb
        for (; exponent >= step; exponent -= step) {
            multiply_add(1'000'000'000, 0);
        }
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent) {
            rest *= 10;
        }
        multiply_add(rest, 0);
    }

    void shift_left(int bits)
    {
        const auto whole = static_cast<std::size_t>(bits / limb_bits);
        const int part = bits % limb_bits;
        for (std::size_t i = size; i-- > 0;) {
            const std::uint64_t high = i >= whole ? limbs_[i - whole] : 0;
            const std::uint64_t low = i > whole ? limbs_[i - whole - 1] : 0;
            limbs_[i] =
                static_cast<std::uint32_t>(((high << limb_bits | low) << part) >> limb_bits);
        }
    }

    void shift_right_one()
    {
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t next = i + 1 < size ? limbs_[i + 1] : 0;
            limbs_[i] = limbs_[i] >> 1 | next << (limb_bits - 1);
        }
    }

    void subtract(const BigInt& other)
    {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t difference = std::uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference >> (2 * limb_bits - 1);
        }
    }

    int bit_length() const
    {
        for (std::size_t i = size; i-- > 0;) {
            if (limbs_[i] != 0) {
                return static_cast<int>(i) * limb_bits +
                       static_cast<int>(std::bit_width(limbs_[i]));
            }
        }
        return 0;
    }

    bool is_zero() const { return bit_length() == 0; }

    friend bool operator<(const BigInt& a, const BigInt& b)
    {
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                            b.limbs_.rend());
    }

private:
    static constexpr int limb_bits = 32;
    static constexpr int capacity_bits =
        4 * (static_cast<int>(kept_digits) - zero_below_order) + quotient_bits + 1;
    static constexpr auto size =
        static_cast<std::size_t>((capacity_bits + limb_bits - 1) / limb_bits);
    std::array<std::uint32_t, size> limbs_{};
};

// Divides, leaving the remainder in `dividend`; the quotient must be below 2^(quotient_bits + 1).
std::uint32_t divide(BigInt& dividend, BigInt divisor)
{
    divisor.shift_left(quotient_bits);
    std::uint32_t quotient = 0;
    for (int bit = quotient_bits; bit >= 0; --bit) {
        quotient <<= 1;
        if (!(dividend < divisor)) {
            dividend.subtract(divisor);
            quotient |= 1;
        }
        divisor.shift_right_one();
    }
    return quotient;
}

} // namespace

float decimal_to_float(const Decimal& number)
{
    const float zero = number.negative ? -0.0F : 0.0F;
    const float infinity = number.negative ? -Limits::infinity() : Limits::infinity();

    const std::string_view digits =
        number.digits.substr(std::min(number.digits.find_first_not_of('0'), number.digits.size()));
    if (digits.empty()) {
        return zero;
    }
    // The number is at least 10^(order - 1) and below 10^order.
    const int count = static_cast<int>(digits.size());
    if (number.exponent <= zero_below_order - count) {
        return zero;
    }
    if (number.exponent >= infinity_from_order + 1 - count) {
        return infinity;
    }

    // The number is exactly numerator / denominator, slightly more when a digit was dropped.
    BigInt numerator(0);
    for (const char digit : digits) {
        numerator.multiply_add(10, static_cast<std::uint32_t>(digit - '0'));
    }
    BigInt denominator(1);
    if (number.exponent >= 0) {
        numerator.multiply_by_power_of_ten(number.exponent);
    } else {
        denominator.multiply_by_power_of_ten(-number.exponent);
    }

    // quotient = floor(number * 2^scale), with quotient_bits or one or two bits more.
    const int scale = quotient_bits - numerator.bit_length() + denominator.bit_length();
    if (scale >= 0) {
        numerator.shift_left(scale);
    } else {
        denominator.shift_left(-scale);
    }
    const std::uint32_t quotient = divide(numerator, denominator);
    const bool inexact = !numerator.is_zero() || number.dropped_nonzero;

    // 2^binary_order <= number < 2^(binary_order + 1)
    const int binary_order = static_cast<int>(std::bit_width(quotient)) - 1 - scale;
    if (binary_order < lowest_quantum) {
        return zero;
    }
    if (binary_order >= infinity_from) {
        return infinity;
    }
    const int quantum = std::max(binary_order - (significand_bits - 1), lowest_quantum);
    const int cut = quantum + scale; // the quotient's bits below the float's last one: two or more
    std::uint32_t significand = quotient >> cut;
    if (binary_order < truncation_from) {
        const std::uint32_t below = quotient & ((std::uint32_t{1} << cut) - 1);
        const std::uint32_t half = std::uint32_t{1} << (cut - 1);
        if (below > half || (below == half && (inexact || (significand & 1) != 0))) {
            ++significand; // a carry to 2^24 is still exact
        }
    }
    const float magnitude = std::ldexp(static_cast<float>(significand), quantum);
    return number.negative ? -magnitude : magnitude;
}

} // namespace reader
