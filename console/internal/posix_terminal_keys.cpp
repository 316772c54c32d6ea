#include "posix_terminal_keys.h"

#include <algorithm>

namespace console {

namespace {
using Bytes = std::span<const unsigned char>;

constexpr unsigned char escape = 0x1B;

constexpr KeyReading incomplete{KeyReading::incomplete, 0};
constexpr KeyReading function_key{KeyReading::key, no_character};
constexpr KeyReading centre_key{KeyReading::skipped, 0};

// The three kinds of byte in a control sequence (ECMA-48, 5.4).
bool is_parameter(unsigned char byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}
bool is_final(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

// The keypad's centre key with Num Lock off: "ESC [ E", with modifiers "ESC [ 1 ; n E", and on
// the Linux console "ESC [ G". No other key sends these.
bool is_centre_key(Bytes parameters, unsigned char final)
{
    if (parameters.empty()) {
        return final == 'E' || final == 'G';
    }
    const auto is_digit = [](unsigned char byte) { return byte >= '0' && byte <= '9'; };
    return final == 'E' && parameters.size() > 2 && parameters[0] == '1' && parameters[1] == ';' &&
           std::all_of(parameters.begin() + 2, parameters.end(), is_digit);
}

// The bytes after "ESC [": parameter bytes, then intermediate bytes, then one final byte. A byte
// that the order does not allow where it stands (a parameter after an intermediate, a control
// byte, DEL, a byte from 0x80 up) ends the sequence with itself: a terminal sends no such
// sequence, so rather than wait for a final byte that may never come, the key ends the wait.
KeyReading control_sequence(Bytes rest)
{
    bool after_intermediate = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const unsigned char byte = rest[i];
        if (is_parameter(byte) && !after_intermediate) {
            continue;
        }
        if (is_intermediate(byte)) {
            after_intermediate = true;
            continue;
        }
        if (is_final(byte) && is_centre_key(rest.first(i), byte)) {
            return centre_key;
        }
        return function_key;
    }
    return incomplete;
}

KeyReading key_from(Bytes bytes, TerminalEncoding encoding);

KeyReading after_escape(Bytes rest, TerminalEncoding encoding)
{
    if (rest.empty()) {
        return incomplete; // Esc itself, unless a sequence follows
    }
    const Bytes tail = rest.subspan(1);
    if (rest[0] == '[') {
        // The Linux console's F1 to F5: "ESC [ [" and one letter, where the grammar would end
        // the sequence at the second "[".
        if (!tail.empty() && tail[0] == '[') {
            return tail.size() > 1 ? function_key : incomplete;
        }
        return control_sequence(tail);
    }
    if (rest[0] == 'O') {
        // "ESC O" and one final byte. Older xterms put a modifier's parameter before it ("ESC O 5
        // P" for Ctrl+F1); it is read with the key, so that none of it reaches the shell. Any
        // other byte ends the sequence all the same.
        const auto last = std::find_if_not(tail.begin(), tail.end(), is_parameter);
        if (last == tail.end()) {
            return incomplete;
        }
        return last == tail.begin() && *last == 'E' ? centre_key : function_key;
    }
    // Alt held with a key: the key itself after an Esc, a character keeping its code.
    return key_from(rest, encoding);
}

// The bytes that follow the first byte of a character in UTF-8: 0 for a byte that begins no
// longer character (ASCII, a continuation byte, C0 and C1, F5 to FF).
std::size_t continuation_count(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return 0;
}

// One character, whose code is its first byte. In UTF-8 a byte that cannot continue the
// character ends the key with itself, so that a broken sequence does not hold the wait.
KeyReading character(Bytes bytes, TerminalEncoding encoding)
{
    const KeyReading whole{KeyReading::key, bytes[0]};
    if (encoding == TerminalEncoding::single_byte) {
        return whole;
    }
    const auto is_continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    if (!std::all_of(bytes.begin() + 1, bytes.end(), is_continuation)) {
        return whole;
    }
    return bytes.size() < 1 + continuation_count(bytes[0]) ? incomplete : whole;
}

KeyReading key_from(Bytes bytes, TerminalEncoding encoding)
{
    if (bytes.empty()) {
        return incomplete;
    }
    if (bytes[0] == escape) {
        return after_escape(bytes.subspan(1), encoding);
    }
    return character(bytes, encoding);
}
} // namespace

KeyReading classify_key(Bytes bytes, bool paused, TerminalEncoding encoding)
{
    const KeyReading reading = key_from(bytes, encoding);
    if (reading.kind == KeyReading::incomplete && (paused || bytes.size() >= longest_key)) {
        return {KeyReading::key, bytes[0]};
    }
    return reading;
}

} // namespace console
