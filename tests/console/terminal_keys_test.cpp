// Where a key ends in the bytes a terminal sends, and which keys the wait passes over.

#include "terminal_keys.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

namespace {

using console::KeyReader;
using console::KeyReading;
using console::TerminalEncoding;

constexpr int no_character = 256; // a key without a character, above every byte

struct Row
{
    std::string_view bytes;
    bool paused; // nothing more arrived after the bytes
    KeyReading::Kind kind;
    int code;
};

constexpr KeyReading::Kind incomplete = KeyReading::incomplete;
constexpr KeyReading::Kind key = KeyReading::key;
constexpr KeyReading::Kind skipped = KeyReading::skipped;

// Feeds a row's bytes one at a time: every byte before the last leaves the key incomplete, and
// the last (or the pause after it) gives the row's reading. Each row goes through the same reader
// twice, so that a key also reads right after another.
void expect_rows(std::span<const Row> rows, TerminalEncoding encoding)
{
    for (const Row& row : rows) {
        const std::string shown =
            testing::PrintToString(std::string(row.bytes)) + (row.paused ? " then a pause" : "");
        KeyReader reader(encoding);
        for (int round = 0; round < 2; ++round) {
            KeyReading reading{incomplete, 0};
            for (std::size_t i = 0; i < row.bytes.size(); ++i) {
                ASSERT_EQ(reading.kind, incomplete) << shown << ", byte " << i;
                reading = reader.take(static_cast<unsigned char>(row.bytes[i]));
            }
            if (row.paused) {
                ASSERT_EQ(reading.kind, incomplete) << shown;
                reading = reader.pause();
            }
            EXPECT_EQ(reading.kind, row.kind) << shown;
            EXPECT_EQ(reading.code, row.code) << shown;
            if (reading.kind == incomplete) {
                reader.pause(); // what is left of the key, so that the next round begins afresh
            }
        }
    }
}

// Sequences as xterm, the VT220 and the Linux console send them, the same in either encoding.
constexpr Row rows_in_either_encoding[] = {
    // Characters and control keys are one byte each, their code the byte.
    {"x", false, key, 'x'},
    {"7", false, key, '7'},
    {"\r", false, key, 0x0D},
    {"\n", false, key, 0x0A},
    {"\x03", false, key, 0x03}, // Ctrl+C
    {"\x7F", false, key, 0x7F}, // Backspace
    {"\xA0", false, key, 0xA0}, // а in code page 866, in UTF-8 a byte that begins nothing
    {"\x80", false, key, 0x80},
    {"\xFF", false, key, 0xFF},
    // Esc alone is known by the pause after it.
    {"\x1B", false, incomplete, 0},
    {"\x1B", true, key, 0x1B},
    // A pause before any byte is no key.
    {"", true, incomplete, 0},
    // F1 in its three forms, F1 and F5 on the Linux console.
    {"\x1BOP", false, key, no_character},
    {"\x1B[11~", false, key, no_character},
    {"\x1B[[A", false, key, no_character},
    {"\x1B[[E", false, key, no_character},
    {"\x1B[[", false, incomplete, 0},
    // Cursor and editing keys, with and without modifiers.
    {"\x1B[A", false, key, no_character},
    {"\x1BOA", false, key, no_character},
    {"\x1B[1;5A", false, key, no_character},
    {"\x1B[1;5", false, incomplete, 0},
    {"\x1B[3~", false, key, no_character},
    {"\x1B[15;2~", false, key, no_character},
    {"\x1B[", false, incomplete, 0},
    {"\x1BO", false, incomplete, 0},
    // The grammar: parameters, intermediates, then a final byte from @ to ~.
    {"\x1B[@", false, key, no_character},
    {"\x1B[~", false, key, no_character},
    {"\x1B[?0;<=>?", false, incomplete, 0},
    {"\x1B[1 !/", false, incomplete, 0},
    {"\x1B[1 q", false, key, no_character},
    {"\x1BOG", false, key, no_character},
    {"\x1BO~", false, key, no_character},
    {"\x1BO5P", false, key, no_character}, // Ctrl+F1 on older xterms
    {"\x1BO5", false, incomplete, 0},
    {"\x1BO5E", false, key, no_character},
    // A byte out of order ends the sequence with itself: a parameter after an intermediate, a
    // control byte, DEL or a byte from 0x80 up.
    {"\x1B[$1", false, key, no_character},
    {"\x1B[1\x03", false, key, no_character},
    {"\x1B[1\x1B", false, key, no_character},
    {"\x1B[1\x7F", false, key, no_character},
    {"\x1B[\x80", false, key, no_character},
    {"\x1BO\x1F", false, key, no_character},
    // Alt with a key: Esc, then the key.
    {"\x1Bx", false, key, 'x'},
    {"\x1B\x1B[A", false, key, no_character},
    {"\x1B\x1B", false, incomplete, 0},
    {"\x1B\x1B", true, key, 0x1B},
    {"\x1B\x1Bx", false, key, 'x'},
    {"\x1B\x03", false, key, 0x03},     // Alt+Ctrl+C
    {"\x1B\x1B\x1B", false, key, 0x1B}, // a third Esc belongs to no key: held, Esc still ends
    // A sequence cut short by the pause is still one key.
    {"\x1B[1;", true, key, 0x1B},
    {"\x1B[2$", true, key, 0x1B},
    // The keypad's centre key has no code and is passed over, in these forms only.
    {"\x1B[E", false, skipped, 0},
    {"\x1BOE", false, skipped, 0},
    {"\x1B[1;2E", false, skipped, 0},
    {"\x1B[1;16E", false, skipped, 0},
    {"\x1B[G", false, skipped, 0},
    {"\x1B\x1B[E", false, skipped, 0},
    {"\x1B[1E", false, key, no_character},
    {"\x1B[2;5E", false, key, no_character},
    {"\x1B[1;E", false, key, no_character},
    {"\x1B[1;5$E", false, key, no_character},
    {"\x1B[ E", false, key, no_character},
    {"\x1B[1;5G", false, key, no_character},
    // The centre key in every digit of its modifier, and only with digits there.
    {"\x1B[1;10E", false, skipped, 0},
    {"\x1B[1;9E", false, skipped, 0},
    {"\x1B[1;:E", false, key, no_character},
    {"\x1B[0;5E", false, key, no_character},
    {"\x1B[123E", false, key, no_character},
    {"\x1B[1<5E", false, key, no_character},
    {"\x1B[1;;5E", false, key, no_character},
    {"\x1B[11;5E", false, key, no_character},
    // The bytes that end a sequence, at their edges.
    {"\x1BO/", false, key, no_character},
    {"\x1BO0", false, incomplete, 0},
    {"\x1BO?", false, incomplete, 0},
    {"\x1B[\x1F", false, key, no_character},
    {"\x1B[ 0", false, key, no_character},
    {"\x1B[ ?", false, key, no_character},
    {"\x1B[/", false, incomplete, 0},
    {"\x1B[1/~", false, key, no_character},
    {"\x1B[1[", false, key, no_character}, // only right after "ESC [" does "[" begin more
    // A sequence of any length is read to its end, and the pause still ends one cut short.
    {"\x1B[1089::1092;5:1;1092u", false, key, no_character}, // a key in kitty's protocol
    {"\x1BO11111111111111111111P", false, key, no_character},
    {"\x1B[1;55555555555E", false, skipped, 0},
    {"\x1B[1;5555555555555555555555", false, incomplete, 0},
    {"\x1B[1;5555555555555555555555", true, key, 0x1B},
    {"\x1BO11111111111111111111", true, key, 0x1B},
};

TEST(TerminalKeys, SequencesMakeOneKeyEach)
{
    expect_rows(rows_in_either_encoding, TerminalEncoding::single_byte);
    expect_rows(rows_in_either_encoding, TerminalEncoding::utf8);
}

TEST(TerminalKeys, AControlSequenceOfTenThousandBytesIsOneKey)
{
    const std::string sequence = "\x1B[" + std::string(9997, '1') + "~";
    const Row rows[] = {{sequence, false, key, no_character}};
    expect_rows(rows, TerminalEncoding::utf8);
}

// A terminal in a code page such as 866 sends every letter as one byte.
constexpr Row single_byte_rows[] = {
    {"\xE4", false, key, 0xE4},     // ф, in UTF-8 a lead byte of three
    {"\xC2", false, key, 0xC2},     // ┬, in UTF-8 a lead byte of two
    {"\xF0", false, key, 0xF0},     // Ё, in UTF-8 a lead byte of four
    {"\x1B\xE4", false, key, 0xE4}, // Alt+ф
};

TEST(TerminalKeys, EachByteIsACharacterInASingleByteEncoding)
{
    expect_rows(single_byte_rows, TerminalEncoding::single_byte);
}

// Each edge of UTF-8: the lead bytes C2-DF, E0-EF and F0-F4 take 1, 2 and 3 continuation bytes
// from 80 to BF; any other byte is a key of its own, and so is a character cut short.
constexpr Row utf8_rows[] = {
    {"\xD0", false, incomplete, 0},
    {"\xD0\xB0", false, key, 0xD0},
    {"\xE2\x82", false, incomplete, 0},
    {"\xE2\x82\xAC", false, key, 0xE2},
    // The ends of each range of lead bytes.
    {"\xC2", false, incomplete, 0},
    {"\xC2\x80", false, key, 0xC2},
    {"\xDF", false, incomplete, 0},
    {"\xDF\xBF", false, key, 0xDF},
    {"\xE0\xA0", false, incomplete, 0},
    {"\xE0\xA0\x80", false, key, 0xE0},
    {"\xEF\xBF", false, incomplete, 0},
    {"\xEF\xBF\xBF", false, key, 0xEF},
    {"\xF0\x90\x80", false, incomplete, 0},
    {"\xF0\x90\x80\x80", false, key, 0xF0},
    {"\xF0\x9F\x98\x80", false, key, 0xF0},
    {"\xF4\x8F\xBF", false, incomplete, 0},
    {"\xF4\x8F\xBF\xBF", false, key, 0xF4},
    // The ends of the continuation bytes, and the bytes just outside them.
    {"\xE1\x80", false, incomplete, 0},
    {"\xE1\xBF", false, incomplete, 0},
    {"\xE1\x7F", false, key, 0xE1},
    {"\xE1\xC0", false, key, 0xE1},
    // Bytes that begin no character.
    {"\xBF", false, key, 0xBF},
    {"\xC0", false, key, 0xC0},
    {"\xC1", false, key, 0xC1},
    {"\xF5", false, key, 0xF5},
    // A byte that cannot continue the character ends the key with itself.
    {"\xE0x", false, key, 0xE0},
    {"\xE2\x82x", false, key, 0xE2},
    {"\xF4\x8F\xBF\x1B", false, key, 0xF4},
    {"\xE0", true, key, 0xE0},
    // Alt with a character.
    {"\x1B\xD0", false, incomplete, 0},
    {"\x1B\xD0\xB0", false, key, 0xD0},
};

TEST(TerminalKeys, AUtf8CharacterIsOneKey)
{
    expect_rows(utf8_rows, TerminalEncoding::utf8);
}

} // namespace
