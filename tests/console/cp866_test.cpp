/*
 * Checks at compile-time-converted literals that console::cp866 yields the expected code page 866
 * bytes, with a zero after them.
 */
#include "console/cp866.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Cp866, RussianLettersTakeTheirPlacesInTheUpperHalf)
{
    // These letters bound the contiguous runs: lowercase breaks off at п (0xAF) and resumes at р
    // (0xE0).
    constexpr auto alphabet = console::cp866(u8"АПРЯапряЁё");
    EXPECT_EQ(std::string_view(alphabet), "\x80\x8F\x90\x9F\xA0\xAF\xE0\xEF\xF0\xF1"sv);
}

TEST(Cp866, AsciiStaysAndAZeroByteFollows)
{
    constexpr auto text = console::cp866(u8"\n\t- u");
    EXPECT_EQ(std::string_view(text), "\n\t- u"sv);
    EXPECT_EQ(text.c_str()[text.size], '\0');
}

} // namespace
