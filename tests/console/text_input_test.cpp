#include "console/text_input.h"

#include "support/byte_source.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The text without its carriage returns, a byte at a time.
std::string without_carriage_returns(const std::string& text)
{
    std::string kept;
    for (const char c : text) {
        if (c != '\r') {
            kept += c;
        }
    }
    return kept;
}

// A small generator with one sequence on every build.
class Random
{
public:
    std::uint32_t below(std::uint32_t bound)
    {
        state_ = state_ * 6364136223846793005 + 1442695040888963407;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_ = 1;
};

// Random texts, mostly carriage returns in runs, taken by a reader that mixes every way of taking
// bytes: peek and skip, part of a buffered span, and part of the span with the carriage returns
// still in it. Each text stands at the start of the buffer or at its end, so that its runs cross
// from one fill to the next; the source hands it over whole or in pieces of any length.
TEST(TextInput, EveryWayOfTakingBytesGivesThemWithoutTheCarriageReturns)
{
    constexpr std::size_t buffer_size = 64 * 1024;
    const std::string alphabet = "\r\r\r\r\r\r\r\r\r\n 17.";
    Random random;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::uint32_t length = random.below(200);
        while (text.size() < length) {
            text.append(random.below(4) == 0 ? random.below(20) : 1,
                        alphabet[random.below(static_cast<std::uint32_t>(alphabet.size()))]);
        }
        if (round % 2 == 1) {
            text.insert(0, buffer_size - random.below(24), 'x');
        }
        const std::size_t piece = round % 3 == 0 ? std::string::npos : 1 + random.below(70);
        TextInput in(ByteSource{text, piece});
        std::string taken;
        for (;;) {
            const std::uint32_t way = random.below(3);
            if (way == 0) {
                const int c = in.peek();
                if (c == TextInput::end_of_input) {
                    break;
                }
                ASSERT_NE(c, '\r');
                taken += static_cast<char>(c);
                in.skip();
                continue;
            }
            const std::span<const char> bytes =
                way == 1 ? in.buffered() : in.buffered_with_returns();
            if (bytes.empty()) {
                break;
            }
            const std::size_t count = 1 + random.below(static_cast<std::uint32_t>(bytes.size()));
            const std::string part(bytes.data(), count);
            if (way == 1) {
                ASSERT_EQ(part.find('\r'), std::string::npos);
            }
            taken += without_carriage_returns(part);
            in.consume(count);
        }
        ASSERT_EQ(taken, without_carriage_returns(text))
            << "round " << round << ", pieces of " << piece;
        EXPECT_TRUE(in.buffered().empty());
        EXPECT_TRUE(in.buffered_with_returns().empty());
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
