#pragma once

// Tells where one key ends in the bytes a terminal sends: a character is one byte (or, from a
// terminal that sends UTF-8, one UTF-8 sequence), while function, cursor and editing keys arrive
// as escape sequences of several bytes. The key wait reads a key to its end so that none of its
// bytes is left for the next program.

#include <cstddef>
#include <span>

namespace console {

// The code of a key that yields no character (function, cursor and editing keys): above every
// byte value, so that it is never taken for a character.
inline constexpr int no_character = 256;

// No key sends more bytes than this; a longer run without an end is cut off as one key.
inline constexpr std::size_t longest_key = 16;

// How the terminal encodes the characters it sends: one byte each (a code page such as 866), or
// UTF-8.
enum class TerminalEncoding { single_byte, utf8 };

struct KeyReading
{
    enum Kind { incomplete, key, skipped };
    Kind kind;
    int code; // the key's code when kind is key, else 0
};

// Judges the bytes read since the last key. `paused` says that nothing more arrived within the
// pause a terminal never leaves inside a sequence: what has come so far is then one key (a lone
// Esc, most often), with the code of its first byte.
KeyReading classify_key(std::span<const unsigned char> bytes, bool paused,
                        TerminalEncoding encoding);

} // namespace console
