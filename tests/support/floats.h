#pragma once

// The float helpers of the tests: a float from its bit pattern and back, and the edges of the
// float range.

#include <bit>
#include <cstdint>
#include <limits>

namespace test_support {

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float largest = std::numeric_limits<float>::max();      // 3.40282347e38
constexpr float least = std::numeric_limits<float>::denorm_min(); // 2^-149

constexpr float f(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

constexpr std::uint32_t bits_of(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

} // namespace test_support
