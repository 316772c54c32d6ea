#include "decimal_to_float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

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

// The number's significant digits, from its first nonzero one.
std::string_view significant(std::string_view digits)
{
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

// Scan: the float, when the place of the first of `count` significant digits decides it alone.
std::optional<float> decided_by_order(std::size_t count, int exponent)
{
    // The number is at least 10^(exponent + count - 1) and below 10^(exponent + count); the count
    // is moved to the other side, where it cannot overflow.
    const int digits = static_cast<int>(count);
    if (exponent <= zero_below_order - digits) {
        return 0.0F;
    }
    if (exponent >= infinity_from_order + 1 - digits) {
        return Limits::infinity();
    }
    return std::nullopt;
}

// numerator / denominator = the number * 2^scale, whose integer part has quotient_bits bits or one
// or two more.
struct Fraction
{
    BigInt numerator;
    BigInt denominator;
    int scale;
};

// Scale: the digits times 10^exponent as an exact fraction, shifted to the quotient's bits.
Fraction scaled(std::string_view digits, int exponent)
{
    BigInt numerator(0);
    for (const char digit : digits) {
        numerator.multiply_add(10, static_cast<std::uint32_t>(digit - '0'));
    }
    BigInt denominator(1);
    if (exponent >= 0) {
        numerator.multiply_by_power_of_ten(exponent);
    } else {
        denominator.multiply_by_power_of_ten(-exponent);
    }
    const int scale = quotient_bits - numerator.bit_length() + denominator.bit_length();
    if (scale >= 0) {
        numerator.shift_left(scale);
    } else {
        denominator.shift_left(-scale);
    }
    return {numerator, denominator, scale};
}

// floor(the number * 2^scale), and whether the number is more than that.
struct Quotient
{
    std::uint32_t bits;
    int scale;
    bool inexact;
};

// Compare: the fraction's quotient, taken a bit at a time by comparison and subtraction; a digit
// dropped before the fraction was made leaves the number above it too.
Quotient quotient_of(Fraction fraction, bool dropped_nonzero)
{
    const std::uint32_t bits = divide(fraction.numerator, fraction.denominator);
    return {bits, fraction.scale, !fraction.numerator.is_zero() || dropped_nonzero};
}

// Round: the float of the quotient, nearest with ties to even below 2^127, truncated from there
// up to 2^128; zero below 2^-149 and infinity from 2^128.
float rounded(Quotient quotient)
{
    // 2^binary_order <= the number < 2^(binary_order + 1)
    const int binary_order = static_cast<int>(std::bit_width(quotient.bits)) - 1 - quotient.scale;
    if (binary_order < lowest_quantum) {
        return 0.0F;
    }
    if (binary_order >= infinity_from) {
        return Limits::infinity();
    }
    const int quantum = std::max(binary_order - (significand_bits - 1), lowest_quantum);
    // The quotient's bits below the float's last one: two or more.
    const int cut = quantum + quotient.scale;
    std::uint32_t significand = quotient.bits >> cut;
    if (binary_order < truncation_from) {
        const std::uint32_t below = quotient.bits & ((std::uint32_t{1} << cut) - 1);
        const std::uint32_t half = std::uint32_t{1} << (cut - 1);
        if (below > half || (below == half && (quotient.inexact || (significand & 1) != 0))) {
            ++significand; // a carry to 2^24 is still exact
        }
    }
    return std::ldexp(static_cast<float>(significand), quantum);
}

// The number's float without its sign: the four stages in turn.
float magnitude(const Decimal& number)
{
    const std::string_view digits = significant(number.digits);
    if (digits.empty()) {
        return 0.0F;
    }
    if (const std::optional<float> decided = decided_by_order(digits.size(), number.exponent)) {
        return *decided;
    }
    return rounded(quotient_of(scaled(digits, number.exponent), number.dropped_nonzero));
}

} // namespace

float decimal_to_float(const Decimal& number)
{
    const float value = magnitude(number);
    return number.negative ? -value : value;
}

} // namespace reader
