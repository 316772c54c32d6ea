#include "numbers/read_number.h"

#include "support/byte_source.h"
#include "support/floats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using console::TextInput;
using reader::digit_limit;
using test_support::ByteSource;

constexpr unsigned good = TextInput::good;
constexpr unsigned eof = TextInput::eof;
constexpr unsigned fail = TextInput::fail;
constexpr unsigned bad = TextInput::bad;
constexpr int end = TextInput::end_of_input;

constexpr float unset = 777.0F; // what the fields hold before the reads; no row reads it
using test_support::bits_of;
using test_support::infinity;
using test_support::largest;
using test_support::least;

struct Reads
{
    float r = unset;
    float h = unset;
    unsigned state = good;
    int left = end; // the byte the next read would see first
};

// The radius and then the height read from `bytes`, as the dimension input reads them.
Reads read_two(ByteSource source)
{
    TextInput in(std::move(source));
    Reads reads;
    reader::read_number(in, reads.r);
    reader::read_number(in, reads.h);
    reads.state = in.state();
    reads.left = in.peek();
    return reads;
}

Reads read_two(const std::string& bytes, std::size_t piece = std::string::npos)
{
    return read_two(ByteSource{bytes, piece});
}

// Equal to the bit, so that -0 differs from 0.
void expect_same(float actual, std::optional<float> expected, const char* what)
{
    EXPECT_EQ(bits_of(actual), bits_of(expected.value_or(unset)))
        << what << " is " << actual << ", expected " << expected.value_or(unset);
}

struct Row
{
    std::string input;
    std::optional<float> r; // nothing: left as it was
    std::optional<float> h;
    unsigned state;
    int left;
};

const Row rows[] = {
    {"12.5\n4\n", 12.5F, 4.0F, good, '\n'},
    {"3 4\n", 3.0F, 4.0F, good, '\n'},
    {"\n\n5\n6\n", 5.0F, 6.0F, good, '\n'},
    {" \t\v\f\r7\t8\n", 7.0F, 8.0F, good, '\n'},
    {"- 5\n+\n\n 6\n", -5.0F, 6.0F, good, '\n'},
    {"-\n5\n-.5\n", -5.0F, -0.5F, good, '\n'},
    {"+5 5.\n", 5.0F, 5.0F, good, '\n'},
    {".5 -.5\n", 0.5F, -0.5F, good, '\n'},
    {"1e3 1E3\n", 1000.0F, 1000.0F, good, '\n'},
    {"1e+3 2.5e-2\n", 1000.0F, 0.025F, good, '\n'},
    {"00012 -0.000\n", 12.0F, -0.0F, good, '\n'},
    {"-0 0e99999999999999999999\n", -0.0F, 0.0F, good, '\n'},
    {"1e4294967297 1e-4294967297\n", infinity, 0.0F, good, '\n'}, // 2^32 + 1
    {"3,5\n", 3.0F, {}, fail, ','},
    // The bytes beside the signs, 0x2A to 0x2F, are no signs.
    {"* 5\n", {}, {}, fail, '*'},
    {", 5\n", {}, {}, fail, ','},
    {". 5\n", {}, {}, fail, ' '},
    {"/ 5\n", {}, {}, fail, '/'},
    {"1e*5 1e,5\n", {}, {}, fail, '*'},
    {"1e.5\n", {}, {}, fail, '.'},
    {"1e/5\n", {}, {}, fail, '/'},
    {"1.5.3\n", 1.5F, 0.3F, good, '\n'},
    // Runs of eight and more bytes, as they are scanned a word at a time.
    {"1234567:\n", 1234567.0F, {}, fail, ':'},
    {"12345678?\n", 12345678.0F, {}, fail, '?'},
    {"\t  \n   -\v\f      1 \n       x5\n", -1.0F, {}, fail, 'x'},
    {"5abc\n", 5.0F, {}, fail, 'a'},
    {"abc\n", {}, {}, fail, 'a'},
    {"inf\n", {}, {}, fail, 'i'},
    {"nan\n", {}, {}, fail, 'n'},
    {"\x80 5\n", {}, {}, fail, 0x80}, // no byte of the upper half is whitespace
    {"0x1A\n", 0.0F, {}, fail, 'x'},
    {".a\n", {}, {}, fail, 'a'},
    {"- a\n", {}, {}, fail, 'a'},
    {"-.e1\n", {}, {}, fail, 'e'},
    {"1e 2\n", {}, {}, fail, ' '},
    {"1e+ 2\n", {}, {}, fail, ' '},
    {"1ex\n", {}, {}, fail, 'x'},
    {"1e-\n", {}, {}, fail, '\n'},
    {"1e", {}, {}, eof | fail, end},
    {"1e5x\n", 100000.0F, {}, fail, 'x'},
    {"1e39 2\n", infinity, 2.0F, good, '\n'},
    {"-1e39 -1e99999999999999999999\n", -infinity, -infinity, good, '\n'},
    {"3.4028236e38 1e-45\n", largest, 0.0F, good, '\n'},
    {"1.5e-45 -1e-99999999999999999999\n", least, -0.0F, good, '\n'},
    {"", {}, {}, eof | fail, end},
    {" \n\t\n", {}, {}, eof | fail, end},
    {"-\n\n", {}, {}, eof | fail, end},
    {"\x1A"
     "5\n6\n",
     {},
     {},
     eof | fail,
     end},
    {"5\x1A"
     "6\n",
     5.0F,
     {},
     eof | fail,
     end},
    {"5", 5.0F, {}, eof | fail, end},
    {"5\n", 5.0F, {}, eof | fail, end},
    {"1\r2\n3\n", 12.0F, 3.0F, good, '\n'},
    // Eight bytes from the first CR on, a form feed and seven CRs still part two numbers.
    {"1\r2345678\f\r\r\r\r\r\r\r9\n5\n", 12345678.0F, 9.0F, good, '\n'},
    // A number ends where the input does, with the bytes that dropped CRs left behind it in the
    // buffer: each scan stops at the bytes held. The floats are the nearest, worked out exactly.
    {"1\r2", 12.0F, {}, eof | fail, end},
    {"\r1234567", 1234567.0F, {}, eof | fail, end},
    {"\r123456789012345", 0x1.c12218p+46F, {}, eof | fail, end},
    {"\r\r\r\r\r\r\r\r123456789012345678", 0x1.b69b4cp+56F, {}, eof | fail, end},
    // The word scan tests the eight bytes it takes next, the blanks, not the digits before them.
    {"0.0000000000000001 22222222222222222        \n", 0x1.cd2b2ap-54F, 0x1.3bcbfap+54F, good, ' '},
};

TEST(ReadNumber, ReadsTheRadiusAndTheHeightAsTheRulesSay)
{
    for (const Row& row : rows) {
        for (const std::size_t piece : {std::string::npos, std::size_t{1}}) {
            SCOPED_TRACE(testing::Message()
                         << "input \"" << row.input << "\" in pieces of " << piece);
            const Reads reads = read_two(row.input, piece);
            expect_same(reads.r, row.r, "r");
            expect_same(reads.h, row.h, "h");
            EXPECT_EQ(reads.state, row.state);
            EXPECT_EQ(reads.left, row.left);
        }
    }
}

TEST(ReadNumber, AFailingSourceFailsTheReadAndStoresNothing)
{
    for (const std::string bytes : {"", "  ", "-", "12", "1.5e3"}) {
        SCOPED_TRACE(bytes);
        TextInput in(ByteSource{bytes, 1, true});
        float r = unset;
        reader::read_number(in, r);
        expect_same(r, {}, "r");
        EXPECT_EQ(in.state(), bad | fail);
    }
    TextInput in(ByteSource{"4 5", 1, true});
    float r = unset;
    reader::read_number(in, r);
    expect_same(r, 4.0F, "a number complete before the failure");
}

// A run of three words of whitespace or digits with one byte changed at every position, so that
// each word of the scan's two-word step and of its one-word step meets it; the run ends where the
// byte stands unless the byte is of the run's own class.
TEST(ReadNumber, ABytePastEitherEndOfAClassEndsARunScannedAWordAtATime)
{
    const std::string near_misses = std::string("\0\b\x0E\x1F!\x7F\xA0\x89\x8D@/:;?\xB0\xB9", 16);
    const std::string whitespace = " \t\n\v\f\r";
    const std::string blanks(24, ' ');
    const std::string mixed = " \t\n\v\f \t\n\v\f \t\n\v\f \t\n\v\f \t\n\v\f";
    const std::string run_of_digits = "000000000123456789098765"; // 15 significant digits
    for (std::size_t position = 0; position < blanks.size(); ++position) {
        for (const std::string& run : {blanks, mixed}) {
            for (const char byte : near_misses + whitespace) {
                std::string input = run;
                input[position] = byte;
                SCOPED_TRACE(testing::Message() << testing::PrintToString(input));
                const Reads reads = read_two(input + "5 6\n");
                if (whitespace.find(byte) != std::string::npos) {
                    expect_same(reads.r, 5.0F, "r");
                    expect_same(reads.h, 6.0F, "h");
                } else {
                    expect_same(reads.r, {}, "r");
                    EXPECT_EQ(reads.left, static_cast<unsigned char>(byte));
                }
            }
        }
        for (const char byte : near_misses) {
            std::string input = run_of_digits;
            input[position] = byte;
            SCOPED_TRACE(testing::Message() << testing::PrintToString(input));
            const Reads reads = read_two(input + " 6\n");
            // At most 15 significant digits before the byte: exact in a double, rounded once to a
            // float.
            const std::string before = run_of_digits.substr(0, position);
            if (before.empty()) {
                expect_same(reads.r, {}, "r");
            } else {
                expect_same(reads.r, static_cast<float>(std::stod(before)), "r");
            }
            expect_same(reads.h, {}, "h");
            EXPECT_EQ(reads.left, static_cast<unsigned char>(byte));
        }
    }
}

// Pieces of every size up to past three words, ending anywhere inside the runs of whitespace and
// of digits and inside the numbers.
TEST(ReadNumber, ReadsTheSameWhereverThePiecesOfTheInputEnd)
{
    const std::string input = "\t \n\v\f   \n+ \t 0000000000000001234567.1250000000000000 \n\t\v\f"
                              "       \n-.00000762939453125000000e0\n";
    for (std::size_t piece = 1; piece <= 40; ++piece) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        const Reads reads = read_two(input, piece);
        expect_same(reads.r, 1234567.125F, "r"); // 24 significant bits, and 1 below: exact floats
        expect_same(reads.h, -0x1p-17F, "h");
        EXPECT_EQ(reads.state, good);
        EXPECT_EQ(reads.left, '\n');
    }
}

std::string digits(std::size_t count, char digit = '0')
{
    return std::string(count, digit);
}

TEST(ReadNumber, TakesAtMostTheDigitLimitCountingLeadingZerosAndTheExponent)
{
    const auto limit = static_cast<std::size_t>(digit_limit);
    ASSERT_EQ(limit, 5132U);
    struct Case
    {
        std::string input;
        std::optional<float> r;
        int left;
    };
    const Case cases[] = {
        {digits(limit - 1) + "7 ", 7.0F, ' '},
        {digits(limit) + "7.5 ", {}, '.'},
        {digits(limit + 1000) + " ", {}, ' '},
        {std::string("0.") + digits(limit - 2) + "5 ", 0.0F, ' '},
        {std::string("1.") + digits(limit - 1) + "5e9 ", {}, 'e'},
        {std::string("1") + digits(limit - 1) + ". ", infinity, ' '},
        {std::string("1") + digits(limit - 5) + "e-5127 ", 1.0F, ' '},
        {std::string(".") + digits(limit - 6) + "25e5126 ", 0.25F, ' '},
        {std::string(".") + digits(limit - 5) + "25e5127 ", {}, ' '},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::string::npos, std::size_t{7}}) {
            SCOPED_TRACE(testing::Message() << c.input.substr(0, 3) << "... of " << c.input.size()
                                            << " bytes, in pieces of " << piece);
            TextInput in(ByteSource{c.input, piece});
            float r = unset;
            reader::read_number(in, r);
            expect_same(r, c.r, "r");
            EXPECT_EQ(in.state(), c.r ? good : fail);
            EXPECT_EQ(in.peek(), c.left);
        }
    }
}

// A run that reaches the end of a read shorter than the one before, the buffer still holding
// digits or blanks of the earlier read beyond it: the scan stops where the bytes read end. The
// floats are the nearest, worked out exactly.
TEST(ReadNumber, ARunEndsWithTheBytesOfItsReadNotWithThoseLeftFromAnEarlierOne)
{
    struct Case
    {
        std::string input;
        float r;
        std::optional<float> h;
    };
    const Case cases[] = {
        {"15798759786054753976320", test_support::f(0x64561CF6), {}},
        {"001675114321490909680124471809427059507200e-1", test_support::f(0x7EFC0B0E), {}},
        {"3402823466385288598117041834845169254", test_support::f(0x7C23D70A), {}},
        {"0.000000000000000000000000000000000000011754943", 0x1p-126F, {}},
        {"5" + digits(24, ' '), 5.0F, {}},
        {digits(30, ' ') + "2" + digits(14, '\n') + "3", 2.0F, 3.0F},
    };
    const std::vector<std::size_t> piece_sizes[] = {{7}, {16}, {24, 17, 5}};
    for (const Case& c : cases) {
        for (const std::vector<std::size_t>& pieces : piece_sizes) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.input) << " in pieces of "
                                            << testing::PrintToString(pieces));
            ByteSource source{c.input, pieces.back()};
            source.first_pieces = pieces;
            const Reads reads = read_two(source);
            expect_same(reads.r, c.r, "r");
            expect_same(reads.h, c.h, "h");
            EXPECT_EQ(reads.state, c.h ? eof : eof | fail);
            EXPECT_EQ(reads.left, end);
        }
    }
}

TEST(ReadNumber, ScansRunsLongerThanTheBufferToTheirEnd)
{
    Reads reads = read_two(digits(1 << 20, ' ') + "2.5" + digits(1 << 20, '\n') + "3 ");
    expect_same(reads.r, 2.5F, "r");
    expect_same(reads.h, 3.0F, "h");
    reads = read_two("1" + digits(3 << 20, '0') + " 3");
    expect_same(reads.r, {}, "r");
    EXPECT_EQ(reads.state, fail);
    EXPECT_EQ(reads.left, ' ');
}

} // namespace
