#pragma once

// The exact integer arithmetic of the number reader and of the number format: an unsigned integer
// of a fixed number of bits in 32-bit limbs, least significant first, with no allocation and the
// same result on every platform. A build with assertions checks that no result outgrows it.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace reader {

// An upper bound on the bits of base^exponent: each factor has at most bit_width(base) of them.
constexpr int power_bits(std::uint32_t base, int exponent)
{
    return exponent * static_cast<int>(std::bit_width(base));
}

template <int Bits>
class BigInteger
{
public:
    explicit constexpr BigInteger(std::uint32_t value) { limbs_[0] = value; }

    // this * factor + addend
    constexpr void multiply_add(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (auto& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= limb_bits;
        }
        assert(carry == 0 && bit_length() <= Bits);
    }

    // this * base^exponent, by the largest powers of the base that a limb holds
    constexpr void multiply_by_power(std::uint32_t base, int exponent)
    {
        constexpr std::uint32_t limb_max = std::numeric_limits<std::uint32_t>::max();
        while (exponent > 0) {
            std::uint32_t factor = 1;
            for (; exponent > 0 && factor <= limb_max / base; --exponent) {
                factor *= base;
            }
            multiply_add(factor, 0);
        }
    }

    // this * 2^bits
    constexpr void shift_left(int bits)
    {
        assert(bit_length() == 0 || bit_length() + bits <= Bits);
        const auto whole = static_cast<std::size_t>(bits / limb_bits);
        const int part = bits % limb_bits;
        for (std::size_t i = size; i-- > 0;) {
            const std::uint64_t high = i >= whole ? limbs_[i - whole] : 0;
            const std::uint64_t low = i > whole ? limbs_[i - whole - 1] : 0;
            limbs_[i] =
                static_cast<std::uint32_t>(((high << limb_bits | low) << part) >> limb_bits);
        }
    }

    // this / 2, rounded down
    constexpr void shift_right_one()
    {
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t next = i + 1 < size ? limbs_[i + 1] : 0;
            limbs_[i] = limbs_[i] >> 1 | next << (limb_bits - 1);
        }
    }

    // this - other, which must not be more than this
    constexpr void subtract(const BigInteger& other)
    {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t difference = std::uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference >> (2 * limb_bits - 1);
        }
        assert(borrow == 0);
    }

    // this / divisor, rounded down; returns the remainder
    constexpr std::uint32_t short_divide(std::uint32_t divisor)
    {
        std::uint64_t remainder = 0;
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            const std::uint64_t dividend = remainder << limb_bits | *limb;
            *limb = static_cast<std::uint32_t>(dividend / divisor);
            remainder = dividend % divisor;
        }
        return static_cast<std::uint32_t>(remainder);
    }

    // The number of bits up to the highest one set; 0 for zero.
    constexpr int bit_length() const
    {
        for (std::size_t i = size; i-- > 0;) {
            if (limbs_[i] != 0) {
                return static_cast<int>(i) * limb_bits +
                       static_cast<int>(std::bit_width(limbs_[i]));
            }
        }
        return 0;
    }

    constexpr std::uint64_t low_64_bits() const
    {
        return std::uint64_t{limbs_[1]} << limb_bits | limbs_[0];
    }

    friend constexpr bool operator<(const BigInteger& a, const BigInteger& b)
    {
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                            b.limbs_.rend());
    }

private:
    static constexpr int limb_bits = 32;
    static constexpr auto size = static_cast<std::size_t>((Bits + limb_bits - 1) / limb_bits);
    static_assert(size >= 2, "low_64_bits reads two limbs");
    std::array<std::uint32_t, size> limbs_{};
};

// dividend / divisor, rounded down, the remainder left in dividend; the quotient must be below
// 2^(quotient_bits + 1). Taken a bit at a time by comparison and subtraction.
template <int Bits>
constexpr std::uint32_t long_divide(BigInteger<Bits>& dividend, BigInteger<Bits> divisor,
                                    int quotient_bits)
{
    assert(quotient_bits < 32);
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

} // namespace reader
