#include "posix_terminal_keys.h"

namespace console {

namespace {
using Bytes = std::span<const unsigned char>;

constexpr unsigned char escape = 0x1B;

constexpr KeyReading incomplete{KeyReading::incomplete, 0};
constexpr KeyReading function_key{KeyReading::key, no_character};
constexpr KeyReading centre_key{KeyReading::skipped, 0};

KeyReading key_from(Bytes bytes);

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

KeyReading after_escape(Bytes rest)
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
    return key_from(rest);
}

// The bytes that follow the first byte of a character in UTF-8, 0 for a single-byte character.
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

// One character, whose code is its first byte. A byte that cannot continue a UTF-8 sequence ends
// the key there, so that a terminal in a single-byte code page is not kept waiting.
KeyReading character(Bytes bytes)
{
    for (const unsigned char byte : bytes.subspan(1)) {
        if ((byte & 0xC0) != 0x80) {
            return {KeyReading::key, bytes[0]};
        }
    }
    const std::size_t length = 1 + continuation_count(bytes[0]);
    return bytes.size() < length ? incomplete : KeyReading{KeyReading::key, bytes[0]};
}

KeyReading key_from(Bytes bytes)
{
    if (bytes.empty()) {
        return incomplete;
    }
    if (bytes[0] == escape) {
        return after_escape(bytes.subspan(1));
    }
    return character(bytes);
}
} // namespace

KeyReading classify_key(Bytes bytes, bool paused)
{
    const KeyReading reading = key_from(bytes);
    if (reading.kind == KeyReading::incomplete && (paused || bytes.size() >= longest_key)) {
        return {KeyReading::key, bytes[0]};
    }
    return reading;
}

} // namespace console
