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

struct Row
{
    std::string_view bytes;
    bool paused; // nothing more arrived after the bytes
    KeyReading reading;
};

constexpr KeyReading incomplete = KeyReading::incomplete;
constexpr KeyReading key = KeyReading::key;
constexpr KeyReading skipped = KeyReading::skipped;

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
            KeyReading reading = incomplete;
            for (std::size_t i = 0; i < row.bytes.size(); ++i) {
                ASSERT_EQ(reading, incomplete) << shown << ", byte " << i;
                reading = reader.take(static_cast<unsigned char>(row.bytes[i]));
            }
            if (row.paused) {
                ASSERT_EQ(reading, incomplete) << shown;
                reading = reader.pause();
            }
            EXPECT_EQ(reading, row.reading) << shown;
            if (reading == incomplete) {
                reader.pause(); // what is left of the key, so that the next round begins afresh
            }
        }
    }
}

// Sequences as xterm, the VT220 and the Linux console send them, the same in either encoding.
constexpr Row rows_in_either_encoding[] = {
    // Characters and control keys are one byte each.
    {"x", false, key},
    {"7", false, key},
    {"\r", false, key},
    {"\n", false, key},
    {"\x03", false, key}, // Ctrl+C
    {"\x7F", false, key}, // Backspace
    {"\xA0", false, key}, // а in code page 866, in UTF-8 a byte that begins nothing
    {"\x80", false, key},
    {"\xFF", false, key},
    // Esc alone is known by the pause after it.
    {"\x1B", false, incomplete},
    {"\x1B", true, key},
    // A pause before any byte is no key.
    {"", true, incomplete},
    // F1 in its three forms, F1 and F5 on the Linux console.
    {"\x1BOP", false, key},
    {"\x1B[11~", false, key},
    {"\x1B[[A", false, key},
    {"\x1B[[E", false, key},
    {"\x1B[[", false, incomplete},
    // Cursor and editing keys, with and without modifiers.
    {"\x1B[A", false, key},
    {"\x1BOA", false, key},
    {"\x1B[1;5A", false, key},
    {"\x1B[1;5", false, incomplete},
    {"\x1B[3~", false, key},
    {"\x1B[15;2~", false, key},
    {"\x1B[", false, incomplete},
    {"\x1BO", false, incomplete},
    // The grammar: parameters, intermediates, then a final byte from @ to ~.
    {"\x1B[@", false, key},
    {"\x1B[~", false, key},
    {"\x1B[?0;<=>?", false, incomplete},
    {"\x1B[1 !/", false, incomplete},
    {"\x1B[1 q", false, key},
    {"\x1BOG", false, key},
    {"\x1BO~", false, key},
    {"\x1BO5P", false, key}, // Ctrl+F1 on older xterms
    {"\x1BO5", false, incomplete},
    {"\x1BO5E", false, key},
    // A byte out of order ends the sequence with itself: a parameter after an intermediate, a
    // control byte, DEL or a byte from 0x80 up.
    {"\x1B[$1", false, key},
    {"\x1B[1\x03", false, key},
    {"\x1B[1\x1B", false, key},
    {"\x1B[1\x7F", false, key},
    {"\x1B[\x80", false, key},
    {"\x1BO\x1F", false, key},
    // Alt with a key: Esc, then the key.
    {"\x1Bx", false, key},
    {"\x1B\x1B[A", false, key},
    {"\x1B\x1B", false, incomplete},
    {"\x1B\x1B", true, key},
    {"\x1B\x1Bx", false, key},
    {"\x1B\x03", false, key},     // Alt+Ctrl+C
    {"\x1B\x1B\x1B", false, key}, // a third Esc belongs to no key: held, Esc still ends
    // A sequence cut short by the pause is still one key.
    {"\x1B[1;", true, key},
    {"\x1B[2$", true, key},
    // The keypad's centre key is passed over, in these forms only.
    {"\x1B[E", false, skipped},
    {"\x1BOE", false, skipped},
    {"\x1B[1;2E", false, skipped},
    {"\x1B[1;16E", false, skipped},
    {"\x1B[G", false, skipped},
    {"\x1B\x1B[E", false, skipped},
    {"\x1B[1E", false, key},
    {"\x1B[2;5E", false, key},
    {"\x1B[1;E", false, key},
    {"\x1B[1;5$E", false, key},
    {"\x1B[ E", false, key},
    {"\x1B[1;5G", false, key},
    // The centre key in every digit of its modifier, and only with digits there.
    {"\x1B[1;10E", false, skipped},
    {"\x1B[1;9E", false, skipped},
    {"\x1B[1;:E", false, key},
    {"\x1B[0;5E", false, key},
    {"\x1B[123E", false, key},
    {"\x1B[1<5E", false, key},
    {"\x1B[1;;5E", false, key},
    {"\x1B[11;5E", false, key},
    // The bytes that end a sequence, at their edges.
    {"\x1BO/", false, key},
    {"\x1BO0", false, incomplete},
    {"\x1BO?", false, incomplete},
    {"\x1B[\x1F", false, key},
    {"\x1B[ 0", false, key},
    {"\x1B[ ?", false, key},
    {"\x1B[/", false, incomplete},
    {"\x1B[1/~", false, key},
    {"\x1B[1[", false, key}, // only right after "ESC [" does "[" begin more
    // A sequence of any length is read to its end, and the pause still ends one cut short.
    {"\x1B[1089::1092;5:1;1092u", false, key}, // a key in kitty's protocol
    {"\x1BO11111111111111111111P", false, key},
    {"\x1B[1;55555555555E", false, skipped},
    {"\x1B[1;5555555555555555555555", false, incomplete},
    {"\x1B[1;5555555555555555555555", true, key},
    {"\x1BO11111111111111111111", true, key},
};

TEST(TerminalKeys, SequencesMakeOneKeyEach)
{
    expect_rows(rows_in_either_encoding, TerminalEncoding::single_byte);
    expect_rows(rows_in_either_encoding, TerminalEncoding::utf8);
}

TEST(TerminalKeys, AControlSequenceOfTenThousandBytesIsOneKey)
{
    const std::string sequence = "\x1B[" + std::string(9997, '1') + "~";
    const Row rows[] = {{sequence, false, key}};
    expect_rows(rows, TerminalEncoding::utf8);
}

// A terminal in a code page such as 866 sends every letter as one byte.
constexpr Row single_byte_rows[] = {
    {"\xE4", false, key},     // ф, in UTF-8 a lead byte of three
    {"\xC2", false, key},     // ┬, in UTF-8 a lead byte of two
    {"\xF0", false, key},     // Ё, in UTF-8 a lead byte of four
    {"\x1B\xE4", false, key}, // Alt+ф
};

TEST(TerminalKeys, EachByteIsACharacterInASingleByteEncoding)
{
    expect_rows(single_byte_rows, TerminalEncoding::single_byte);
}

// Each edge of UTF-8: the lead bytes C2-DF, E0-EF and F0-F4 take 1, 2 and 3 continuation bytes
// from 80 to BF; any other byte is a key of its own, and so is a character cut short.
constexpr Row utf8_rows[] = {
    {"\xD0", false, incomplete},
    {"\xD0\xB0", false, key},
    {"\xE2\x82", false, incomplete},
    {"\xE2\x82\xAC", false, key},
    // The ends of each range of lead bytes.
    {"\xC2", false, incomplete},
    {"\xC2\x80", false, key},
    {"\xDF", false, incomplete},
    {"\xDF\xBF", false, key},
    {"\xE0\xA0", false, incomplete},
    {"\xE0\xA0\x80", false, key},
    {"\xEF\xBF", false, incomplete},
    {"\xEF\xBF\xBF", false, key},
    {"\xF0\x90\x80", false, incomplete},
    {"\xF0\x90\x80\x80", false, key},
    {"\xF0\x9F\x98\x80", false, key},
    {"\xF4\x8F\xBF", false, incomplete},
    {"\xF4\x8F\xBF\xBF", false, key},
    // The ends of the continuation bytes, and the bytes just outside them.
    {"\xE1\x80", false, incomplete},
    {"\xE1\xBF", false, incomplete},
    {"\xE1\x7F", false, key},
    {"\xE1\xC0", false, key},
    // Bytes that begin no character.
    {"\xBF", false, key},
    {"\xC0", false, key},
    {"\xC1", false, key},
    {"\xF5", false, key},
    // A byte that cannot continue the character ends the key with itself.
    {"\xE0x", false, key},
    {"\xE2\x82x", false, key},
    {"\xF4\x8F\xBF\x1B", false, key},
    {"\xE0", true, key},
    // Alt with a character.
    {"\x1B\xD0", false, incomplete},
    {"\x1B\xD0\xB0", false, key},
};

TEST(TerminalKeys, AUtf8CharacterIsOneKey)
{
    expect_rows(utf8_rows, TerminalEncoding::utf8);
}

} // namespace
