#include "console/text_input.h"

#include "support/byte_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::TextInput;
using test_support::ByteSource;
using test_support::drain;

constexpr std::size_t whole = std::string::npos;

// Bytes with carriage returns alone, in runs of every length up to and past two words at every
// alignment, beside every other byte value but Ctrl+Z, at both ends, and more than one buffer of
// them.
std::string text_with_carriage_returns()
{
    std::string text = "\r\ra\r\nb\r\r\r";
    for (int i = 0; i < 30000; ++i) {
        text += i % 7 == 0 ? "\r\r\r\r" : "x\ry\n";
    }
    for (std::size_t run = 0; run < 200; ++run) {
        text += std::string(run % 20, '\r') + std::string(run % 9, 'z');
    }
    for (unsigned value = 0; value < 256; ++value) {
        if (value != 0x1A) {
            text += static_cast<char>(value) + std::string(value % 3, '\r');
        }
    }
    return text + "\r";
}

TEST(TextInput, DropsEveryCarriageReturnWhateverPiecesTheSourceDelivers)
{
    const std::string text = text_with_carriage_returns();
    std::string expected;
    for (const char c : text) {
        if (c != '\r') {
            expected += c;
        }
    }
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{65536 + 7}, whole}) {
        TextInput in(ByteSource{text, piece});
        EXPECT_EQ(drain(in), expected) << "pieces of " << piece;
        EXPECT_EQ(in.state(), TextInput::good);
    }
}

TEST(TextInput, PeekAndSkipGoByteByByteOverASourceOfSingleBytes)
{
    ByteSource source{"\r1\r\r2\xFF", 1};
    TextInput in(source);
    std::string seen;
    for (int c = in.peek(); c != TextInput::end_of_input; c = in.peek()) {
        seen += static_cast<char>(c);
        in.skip();
    }
    EXPECT_EQ(seen, "12\xFF");
    EXPECT_EQ(in.peek(), TextInput::end_of_input);
}

TEST(TextInput, WaitsForTheSourceOnlyWhenNothingIsBuffered)
{
    ByteSource source{"ab"};
    TextInput in(source);
    EXPECT_EQ(in.peek(), 'a');
    EXPECT_EQ(in.peek(), 'a');
    in.skip();
    EXPECT_EQ(in.peek(), 'b');
    EXPECT_EQ(*source.calls, 1);
}

TEST(TextInput, CtrlZEndsTheInputForGoodThoughTheSourceHasMore)
{
    for (const std::size_t piece : {std::size_t{1}, whole}) {
        ByteSource source{"a\rb\x1A"
                          "cd\n",
                          piece};
        TextInput in(source);
        EXPECT_EQ(drain(in), "ab");
        const int calls = *source.calls;
        EXPECT_EQ(in.peek(), TextInput::end_of_input);
        EXPECT_TRUE(in.buffered().empty());
        EXPECT_EQ(*source.calls, calls) << "nothing after the Ctrl+Z is read";
        EXPECT_EQ(in.state(), TextInput::good);
    }
    TextInput at_start(ByteSource{"\x1A"
                                  "5\n"});
    EXPECT_EQ(at_start.peek(), TextInput::end_of_input);
}

TEST(TextInput, TheEndOfTheSourceIsFinal)
{
    ByteSource source{"7"};
    TextInput in(source);
    EXPECT_EQ(drain(in), "7");
    EXPECT_EQ(in.peek(), TextInput::end_of_input);
    EXPECT_EQ(*source.calls, 2);
    EXPECT_EQ(in.state(), TextInput::good);
}

TEST(TextInput, AFailingSourceSetsBadAndEndsTheInput)
{
    ByteSource source{"12", 1, true};
    TextInput in(source);
    EXPECT_EQ(drain(in), "12");
    EXPECT_EQ(in.state(), TextInput::bad);
    const int calls = *source.calls;
    EXPECT_EQ(in.peek(), TextInput::end_of_input);
    EXPECT_EQ(*source.calls, calls);
}

} // namespace
