#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// A text in code page 866 (DOS Cyrillic), the encoding the console shows the program's texts in.
// It keeps a zero byte after its last character.
template <std::size_t Capacity>
struct Cp866Text
{
    char bytes[Capacity]{};
    std::size_t size = 0;

    constexpr const char* c_str() const { return bytes; }
    constexpr operator std::string_view() const { return {bytes, size}; }
};

// The code page 866 byte of one character, or -1 where the texts have none for it: ASCII stays as
// it is, the Russian letters move to their places in the upper half.
constexpr int cp866_byte_or_none(char32_t c)
{
    if (c < 0x80) {
        return static_cast<int>(c);
    }
    if (c >= U'А' && c <= U'п') { // А..Я and а..п follow each other from 0x80
        return static_cast<int>(0x80 + (c - U'А'));
    }
    if (c >= U'р' && c <= U'я') { // р..я start again at 0xE0
        return static_cast<int>(0xE0 + (c - U'р'));
    }
    if (c == U'Ё') {
        return 0xF0;
    }
    if (c == U'ё') {
        return 0xF1;
    }
    return -1;
}

// The byte of a character of a text. Any character without one is a mistake in the text and
// stops the build.
consteval char cp866_byte(char32_t c)
{
    const int byte = cp866_byte_or_none(c);
    if (byte < 0) {
        throw "a character that code page 866 has no byte for";
    }
    return static_cast<char>(static_cast<unsigned char>(byte));
}

// Converts a UTF-8 literal, so that the texts read as Russian in the source, to its code page 866
// bytes at compile time.
template <std::size_t N>
consteval Cp866Text<N> cp866(const char8_t (&utf8)[N])
{
    Cp866Text<N> text;
    for (std::size_t i = 0; i + 1 < N;) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0) { // two-byte sequences cover all of Cyrillic
            c = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0x80) {
            throw "only ASCII and two-byte UTF-8 characters are expected";
        }
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        text.bytes[text.size++] = cp866_byte(c);
        i += length;
    }
    return text;
}

} // namespace console
