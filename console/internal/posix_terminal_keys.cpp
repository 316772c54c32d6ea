#include "posix_terminal_keys.h"

#include <algorithm>

namespace console {

namespace {
using Bytes = std::span<const unsigned char>;

constexpr unsigned char escape = 0x1B;

constexpr KeyReading incomplete{KeyReading::incomplete, 0};
constexpr KeyReading function_key{KeyReading::key, no_character};
constexpr KeyReading centre_key{KeyReading::skipped, 0};

// The bytes that follow "ESC [" or "ESC O": parameters and intermediates (0x20 to 0x3F), then one
// final byte. The keypad's centre key has the final E; the Linux console sends "ESC [ G" for it.
KeyReading control_sequence(Bytes rest, bool csi)
{
    for (const unsigned char byte : rest) {
        if (byte >= 0x20 && byte <= 0x3F) {
            continue;
        }
        return byte == 'E' || (csi && byte == 'G') ? centre_key : function_key;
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
        // The Linux console's F1 to F5: "ESC [ [" and one letter.
        if (!tail.empty() && tail[0] == '[') {
            return tail.size() > 1 ? function_key : incomplete;
        }
        return control_sequence(tail, true);
    }
    if (rest[0] == 'O') {
        return control_sequence(tail, false);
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
