/*
 * Checks fixed-width unsigned integer arithmetic one operation at a time. Each table row describes
 * its operands as small formulas, which are built into full values, put through the operation and
 * compared as decimal text. The arithmetic changes its object in place, so a row builds fresh
 * operands, and what is read afterwards is the result. The conversion to text itself relies on
 * short division and the bit length, so a failure in either can show in tests of other operations.
 */
#include "big_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// As wide as the reader's operands, with a top limb that is not all used. The expected values
// below are Python's integers.
constexpr int bits = 719;
using Big = reader::BigInteger<bits>;

// The number format's widest value: the largest significand times 5^149.
const char* const format_widest =
    "2350988561514728583455765982071533026645717985517980855365926236850006129930346077117064851336"
    "181163787841796875";

// start * base^exponent * 2^shift, one less with less_one
struct Term
{
    // With the defaults a lone start stands for itself: {7} is 7 * 1^0 * 2^0 = 7.
    std::uint32_t start;
    std::uint32_t base = 1;
    // At exponent 0 the base has no effect, so {1, 2, 0, 32} is 2^32 through the shift alone.
    int exponent = 0;
    int shift = 0;
    bool less_one = false;
};

// Builds the value in the order of the formula. The subtraction has to come last: {1, 7, 64, 27,
// true} means 7^64 * 2^27 - 1, while subtracting before the shift would give (7^64 - 1) * 2^27.
// The rows that set less_one have a nonzero value to take it from.
Big made(const Term& term)
{
    Big value(term.start);
    value.multiply_by_power(term.base, term.exponent);
    value.shift_left(term.shift);
    if (term.less_one) {
        value.subtract(Big(1));
    }
    return value;
}

// Its decimal digits, nine at a time by short division.
template <int Bits>
std::string decimal(reader::BigInteger<Bits> value)
{
    std::string text;
    // Zero has bit length 0, so it skips the loop and leaves the text empty. The parameter is a
    // copy, so dividing it down to zero leaves the caller's number intact.
    while (value.bit_length() != 0) {
        // The call returns the remainder, the lowest nine digits, and leaves the quotient in value
        // for the next round.
        const std::string nine = std::to_string(value.short_divide(1'000'000'000));
        // Each group is padded to nine digits, or zeros inside the number would be lost: 10^10
        // gives the remainders 0 and then 10, joined as "000000010" + "000000000".
        text.insert(0, std::string(9 - nine.size(), '0') + nine);
    }
    // Only the topmost group can have surplus zeros in front. An empty text has no first digit and
    // becomes "0".
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

TEST(BigInteger, PowersAndShiftsAreExact)
{
    struct Case
    {
        Term term;
        const char* value;
        // The position of the highest set bit plus one: 10^9 lies between 2^29 and 2^30, so 30.
        int bit_length;
        const char* half; // after shift_right_one
    };
    // Values lie on both sides of the 32-bit limb boundaries, as with 2^31 and 2^32. Odd ones show
    // that halving drops the lowest bit: 3 * 5^13 = 3662109375 becomes 1831054687.
    const Case cases[] = {
        {{1, 10, 0, 0}, "1", 1, "0"},
        {{0, 10, 50, 0}, "0", 0, "0"},
        {{1, 10, 9, 0}, "1000000000", 30, "500000000"}, // one limb's largest power of ten
        {{1, 10, 10, 0}, "10000000000", 34, "5000000000"},
        {{3, 5, 13, 0}, "3662109375", 32, "1831054687"},
        {{7, 5, 27, 0}, "52154064178466796875", 66, "26077032089233398437"},
        {{0xFFFFFFFF, 0xFFFFFFFF, 2, 0},
         "79228162458924105385300197375",
         96,
         "39614081229462052692650098687"},
        {{1, 2, 0, 31}, "2147483648", 32, "1073741824"},
        {{1, 2, 0, 32}, "4294967296", 33, "2147483648"},
        {{0xFFFFFFFF, 1, 0, 1}, "8589934590", 33, "4294967295"},
        {{0x80000001, 1, 0, 63},
         "19807040637789456435240763392",
         95,
         "9903520318894728217620381696"},
        {{0xDEADBEEF, 3, 40, 100},
         "57576905254968174312130437928940662909866421116458326032384",
         196,
         "28788452627484087156065218964470331454933210558229163016192"},
        // The number format's widest value.
        {{0xFFFFFF, 5, 149, 0},
         format_widest,
         370,
         "11754942807573642917278829910357665133228589927589904276829631184250030649651730385585"
         "32425668090581893920898437"},
        // The reader's widest: 10^172 shifted by the 26 bits of its quotient.
        {{1, 10, 172, 26},
         "67108864000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000",
         598,
         "33554432000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000"},
        // The lowest bit of the top limb, which halving moves into the limb below.
        {{1, 1, 0, 704},
         "84162174424773976115855838126082058648805436845170781751972494449099714468753293153818"
         "66458044141521963172750169885148340831091600294086181004503633043009359928357873805511"
         "3571066620126149163476340692027772502016",
         705,
         "42081087212386988057927919063041029324402718422585390875986247224549857234376646576909"
         "33229022070760981586375084942574170415545800147043090502251816521504679964178936902755"
         "6785533310063074581738170346013886251008"},
        // The top bit.
        {{1, 1, 0, bits - 1},
         "13789130657754968246821820518577284489020282772712780882243173490540497218560539550321"
         "65000485952146958446223387833982704161766047792183079895777875237766653530662154044294"
         "980748355504146827894396365898183024673030144",
         bits,
         "68945653288774841234109102592886422445101413863563904411215867452702486092802697751608"
         "25002429760734792231116939169913520808830238960915399478889376188833267653310770221474"
         "90374177752073413947198182949091512336515072"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Big value = made(c.term);
        EXPECT_EQ(decimal(value), c.value);
        EXPECT_EQ(value.bit_length(), c.bit_length);
        // Halving overwrites the value, so the checks of the full value come first.
        value.shift_right_one();
        EXPECT_EQ(decimal(value), c.half);
    }
}

TEST(BigInteger, MultiplyAddCarriesIntoTheTopLimb)
{
    Big square(0xFFFFFFFF);
    // The product is 0xFFFFFFFE00000001; adding 0xFFFFFFFF clears the low limb and carries one
    // into the high limb, giving 0xFFFFFFFF00000000.
    square.multiply_add(0xFFFFFFFF, 0xFFFFFFFF); // (2^32 - 1)^2 + 2^32 - 1
    EXPECT_EQ(decimal(square), "18446744069414584320");

    // Appends decimal digits from the left, starting at zero: 9, then 90, then 907.
    Big digits(0);
    for (const std::uint32_t digit : {9U, 0U, 7U}) {
        digits.multiply_add(10, digit);
    }
    EXPECT_EQ(decimal(digits), "907");

    // Full to the last of 100 bits: 2 * (2^99 - 1) + 1, with 4 bits of the top limb in use.
    reader::BigInteger<100> full(1);
    full.shift_left(99);
    // Leaves bits 0 to 98 set and bit 99 clear, which gives the doubling room within the 100 bits.
    full.subtract(reader::BigInteger<100>(1));
    full.multiply_add(2, 1);
    EXPECT_EQ(decimal(full), "1267650600228229401496703205375");
    EXPECT_EQ(full.bit_length(), 100);
}

TEST(BigInteger, TakesTheLimbsItsBitsNeedAndNoMore)
{
    // Exact equality also rules out a stored length or sign beside the limbs. One bit past 64
    // costs a whole third limb, and 2^64 below sets just that bit.
    static_assert(sizeof(reader::BigInteger<64>) == 2 * sizeof(std::uint32_t));
    static_assert(sizeof(reader::BigInteger<65>) == 3 * sizeof(std::uint32_t));
    reader::BigInteger<65> top(1);
    top.shift_left(64);
    EXPECT_EQ(decimal(top), "18446744073709551616");
    EXPECT_EQ(top.bit_length(), 65);
}

TEST(BigInteger, SubtractsWithBorrowsAcrossLimbs)
{
    struct Case
    {
        Term minuend;
        Term subtrahend;
        const char* difference;
    };
    // No subtrahend exceeds its minuend, so the differences stay at zero or above. In 2^99 - 1 the
    // lower three limbs are all zero, and the borrow has to pass through them to the fourth.
    const Case cases[] = {
        {{1, 10, 40}, {1}, "9999999999999999999999999999999999999999"},
        {{1, 5, 100},
         {1, 2, 0, 200},
         "7888609050603180009858295377285900204390901748568027053919996471339249"},
        {{1, 2, 0, 99}, {1}, "633825300114114700748351602687"},
        {{1, 10, 172, 26}, {1, 10, 172, 26}, "0"},
        {{0xFFFFFF, 5, 149}, {0}, format_widest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        Big value = made(c.minuend);
        value.subtract(made(c.subtrahend));
        EXPECT_EQ(decimal(value), c.difference);
    }
}

TEST(BigInteger, ComparesFromTheTopLimbDown)
{
    struct Case
    {
        Term a;
        Term b;
        bool less;
    };
    // 2 * 10^30 ends in the limb 0x80000000, so taking one off changes that limb alone. In the
    // last row 2^718 has zeros in every limb but the top one, which must outweigh the other
    // number's nonzero lower limbs.
    const Case cases[] = {
        {{1, 2, 0, 64, true}, {1, 2, 0, 64}, true}, // 2^64 - 1 < 2^64
        {{1, 2, 0, 64}, {1, 2, 0, 64, true}, false},
        {{1, 10, 30}, {1, 10, 30}, false},         // equal
        {{2, 10, 30, 0, true}, {2, 10, 30}, true}, // the same above the lowest limb
        {{0xFFFFFFFF}, {1, 2, 0, 32}, true},
        {{1, 2, 0, bits - 1}, {0xFFFFFFFF, 10, 200}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(made(c.a) < made(c.b), c.less)
            << decimal(made(c.a)) << " < " << decimal(made(c.b));
    }
}

TEST(BigInteger, ShortDivisionLeavesTheRemainder)
{
    struct Case
    {
        Term dividend;
        std::uint32_t divisor;
        const char* quotient;
        std::uint32_t remainder;
    };
    // 2^64 = (2^32 - 1) * (2^32 + 1) + 1 gives the quotient 4294967297 and remainder 1 with the
    // largest divisor. The first row divides a number smaller than its divisor.
    const Case cases[] = {
        {{7}, 1'000'000'000, "0", 7},
        {{1, 2, 0, 64}, 0xFFFFFFFF, "4294967297", 1},
        {{0xDEADBEEF, 3, 40, 100},
         1'000'000'000,
         "57576905254968174312130437928940662909866421116458",
         326032384},
        {{0xFFFFFF, 5, 149},
         0xFFFFFFFF,
         "54738218012780667366077486791934536177782885434474090805991253464248000284955512731490190"
         "5751573636554",
         4195295445},
        {{1, 10, 40}, 10, "1000000000000000000000000000000000000000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quotient);
        Big value = made(c.dividend);
        // The division must run before the next check, since it replaces the dividend with the
        // quotient.
        EXPECT_EQ(value.short_divide(c.divisor), c.remainder);
        EXPECT_EQ(decimal(value), c.quotient);
    }
}

TEST(BigInteger, LongDivisionUpToTheLargestQuotient)
{
    struct Case
    {
        Term dividend;
        Term divisor;
        // For 1000 / 7 = 142 the value 7 is the smallest that fits, as 142 lies between 2^7 and
        // 2^8.
        int quotient_bits; // the quotient is below 2^(quotient_bits + 1)
        std::uint32_t quotient;
        const char* remainder;
    };
    const Term seven_64{1, 7, 64};
    const char* const seven_64_less_one = "1219760487635835700138573862562971820755615294131238400";
    // Dividing 7^64 * 2^27 - 1 by 7^64 gives both extremes at once: the quotient 2^27 - 1, the
    // largest allowed for 26, and the largest possible remainder, 7^64 - 1. The row with 31 has a
    // quotient above 2^31, which needs all 32 bits of the result.
    const Case cases[] = {
        {{1, 10, 60},
         seven_64,
         26,
         819833,
         "100140049910448292574533411123274461646566504427992967"},
        {{0x9E3779B9, 10, 60},
         {1, 3, 129},
         26,
         75046486,
         "3447976519075869648294676433194324239705700146203791331012862"},
        {{1, 7, 64, 27, true}, seven_64, 26, 0x7FFFFFF, seven_64_less_one},
        {{0xFFFFFFFF, 1, 0, 300},
         {1, 3, 189, 1},
         31,
         2917503748,
         "443135637174083804981516124549417147541065716679015768270744200965846266899967274414421"
         "352"},
        {{1, 7, 64, 0, true}, seven_64, 26, 0, seven_64_less_one},
        {seven_64, seven_64, 26, 1, "0"},
        {{1000}, {7}, 7, 142, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remainder);
        // A named variable, because the division returns the quotient and leaves the remainder in
        // the dividend.
        Big dividend = made(c.dividend);
        EXPECT_EQ(reader::long_divide(dividend, made(c.divisor), c.quotient_bits), c.quotient);
        EXPECT_EQ(decimal(dividend), c.remainder);
    }
}

// The values fit in 64 bits, so the result is the whole number. The last one has an empty low
// limb, so exchanging the two limbs would give 0x89ABCDEF instead.
TEST(BigInteger, LowSixtyFourBits)
{
    EXPECT_EQ(made({1, 2, 0, 64, true}).low_64_bits(), UINT64_MAX);
    EXPECT_EQ(made({1, 10, 19}).low_64_bits(), 10'000'000'000'000'000'000U);
    EXPECT_EQ(made({0x89ABCDEF, 1, 0, 32}).low_64_bits(), 0x89ABCDEF00000000U);
}

} // namespace
