#include "byte_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

using reader::Word;

// The classes as sets written out, not as the comparisons under test.
constexpr std::string_view whitespace = " \t\n\v\f\r";
constexpr std::string_view digits = "0123456789";

bool in(std::string_view set, unsigned value)
{
    return set.find(static_cast<char>(value)) != std::string_view::npos;
}

Word word_of(const std::string& bytes)
{
    Word word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

// Every byte value at every position of words whose other bytes are in the set: the word test
// accepts exactly when that byte is in the set too. The fills put the set's lowest and highest
// bytes beside the byte under test, where a carry or borrow between bytes would show.
void expect_exact(bool (*all)(Word), bool (*single)(char), std::string_view set,
                  const std::string (&fills)[4])
{
    for (unsigned value = 0; value < 256; ++value) {
        EXPECT_EQ(single(static_cast<char>(value)), in(set, value)) << value;
        for (const std::string& fill : fills) {
            ASSERT_EQ(fill.size(), sizeof(Word));
            EXPECT_TRUE(all(word_of(fill))) << testing::PrintToString(fill);
            for (std::size_t position = 0; position < sizeof(Word); ++position) {
                std::string bytes = fill;
                bytes[position] = static_cast<char>(value);
                EXPECT_EQ(all(word_of(bytes)), in(set, value))
                    << "byte " << value << " at " << position << " in "
                    << testing::PrintToString(fill);
            }
        }
    }
}

TEST(ByteClasses, TheWhitespaceWordTestIsExactForEveryByteInEveryPosition)
{
    const std::string fills[] = {"        ", "\t\t\t\t\t\t\t\t", "\r\r\r\r\r\r\r\r",
                                 " \t\n\v\f\r \r"};
    expect_exact(reader::all_whitespace, reader::is_whitespace, whitespace, fills);
}

TEST(ByteClasses, TheDigitWordTestIsExactForEveryByteInEveryPosition)
{
    const std::string fills[] = {"00000000", "99999999", "09090909", "12345678"};
    expect_exact(reader::all_digits, reader::is_digit, digits, fills);
}

} // namespace
