#pragma once

// The byte classes the reader scans for, byte by byte and eight bytes at a time, so that long
// runs of whitespace or digits go at the speed of memory.

#include <cstdint>

namespace reader {

// Blank, and tab, line feed, vertical tab, form feed and carriage return (0x09 to 0x0D).
constexpr bool is_whitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Eight bytes of input in one integer; the order of the bytes in it does not matter below.
using Word = std::uint64_t;

constexpr Word each_byte(unsigned value)
{
    return Word{0x0101010101010101} * value;
}

// While every byte is below 0x80, adding a constant below 0x80 to each byte, or taking it from
// 0x88, cannot carry out of it, so the top bit of each result says on which side of a threshold
// that byte lies; a byte of 0x80 or more fails the word by its own top bit, whatever the carries.
constexpr bool all_whitespace(Word bytes)
{
    const Word top = each_byte(0x80);
    const Word below_tab = each_byte(0x80 + '\t' - 1) - bytes;
    const Word past_return = bytes + each_byte(0x80 - '\r' - 1);
    const Word not_blank = (bytes ^ each_byte(' ')) + each_byte(0x7F);
    const Word not_whitespace = (below_tab | past_return) & not_blank;
    // A word of blanks, the most common run, is taken with one comparison, and so is a word of
    // carriage returns, which text mode leaves in the input for this scan to skip.
    return bytes == each_byte(' ') || bytes == each_byte('\r') ||
           ((bytes | not_whitespace) & top) == 0;
}

// Each byte is 0x30 to 0x3F and stays below 0x40 when 6 is added: 0x30 to 0x39. No carry can
// cross a byte, as the first test holds.
constexpr bool all_digits(Word bytes)
{
    return (bytes & each_byte(0xF0)) == each_byte(0x30) &&
           ((bytes + each_byte(0x06)) & each_byte(0xF0)) == each_byte(0x30);
}

} // namespace reader
