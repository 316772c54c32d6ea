#include "terminal_keys.h"

namespace console {

namespace {
constexpr unsigned char escape = 0x1B;

constexpr KeyReading incomplete = KeyReading::incomplete;
constexpr KeyReading one_key = KeyReading::key;
constexpr KeyReading centre_key = KeyReading::skipped;

// Two of the three kinds of byte in a control sequence (ECMA-48, 5.4); the third, the final
// byte, ends it, as does any other byte.
bool is_parameter(unsigned char byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}
bool is_digit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

// The bytes that follow the first byte of a character in UTF-8: 0 for a byte that begins no
// longer character (ASCII, a continuation byte, C0 and C1, F5 to FF).
int continuation_count(unsigned char lead)
{
    if (lead < 0xC2 || lead > 0xF4) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    return lead < 0xF0 ? 2 : 3;
}
} // namespace

KeyReading KeyReader::take(unsigned char byte)
{
    switch (part_) {
    case Part::none:
        if (byte == escape) {
            part_ = Part::escape;
            alt_ = false;
            return incomplete; // Esc itself, unless a sequence follows
        }
        return begin_character(byte);
    case Part::escape:
        return in_escape(byte);
    case Part::control_sequence:
        return in_control_sequence(byte);
    case Part::intermediates:
        return in_intermediates(byte);
    case Part::ss3:
    case Part::ss3_parameters:
        return in_ss3(byte);
    case Part::character:
        return in_character(byte);
    case Part::linux_function:
        break;
    }
    return end(one_key); // the Linux console's F1 to F5 end with their letter, whatever it is
}

KeyReading KeyReader::pause()
{
    if (part_ == Part::none) {
        return incomplete;
    }
    return end(one_key);
}

KeyReading KeyReader::end(KeyReading reading)
{
    part_ = Part::none;
    return reading;
}

// One character; in UTF-8 perhaps the first byte of several.
KeyReading KeyReader::begin_character(unsigned char byte)
{
    continuations_left_ = encoding_ == TerminalEncoding::utf8 ? continuation_count(byte) : 0;
    if (continuations_left_ == 0) {
        return end(one_key);
    }
    part_ = Part::character;
    return incomplete;
}

// A byte that cannot continue the character ends the key with itself, so that a broken
// sequence does not hold the wait.
KeyReading KeyReader::in_character(unsigned char byte)
{
    if ((byte & 0xC0) == 0x80 && --continuations_left_ > 0) {
        return incomplete;
    }
    return end(one_key);
}

KeyReading KeyReader::in_escape(unsigned char byte)
{
    centre_ = Centre::no_parameters;
    if (byte == '[') {
        part_ = Part::control_sequence;
        return incomplete;
    }
    if (byte == 'O') {
        part_ = Part::ss3;
        return incomplete;
    }
    if (byte == escape) {
        // Alt with Esc, or with a key that sends a sequence; a third Esc belongs to no key and
        // ends this one with itself.
        if (alt_) {
            return end(one_key);
        }
        alt_ = true;
        return incomplete;
    }
    // Alt held with a key: the key itself after an Esc.
    return begin_character(byte);
}

// The bytes after "ESC [": parameter bytes, then intermediate bytes, then one final byte. A byte
// that the order does not allow where it stands (a parameter after an intermediate, a control
// byte, DEL, a byte from 0x80 up) ends the sequence with itself: a terminal sends no such
// sequence, so rather than wait for a final byte that may never come, the key ends the wait.
KeyReading KeyReader::in_control_sequence(unsigned char byte)
{
    if (centre_ == Centre::no_parameters && byte == '[') {
        // The Linux console's F1 to F5: "ESC [ [" and one letter, where the grammar would end
        // the sequence at the second "[".
        part_ = Part::linux_function;
        return incomplete;
    }
    if (is_parameter(byte)) {
        switch (centre_) {
        case Centre::no_parameters:
            centre_ = byte == '1' ? Centre::one : Centre::other;
            break;
        case Centre::one:
            centre_ = byte == ';' ? Centre::separator : Centre::other;
            break;
        case Centre::separator:
        case Centre::modifier:
            centre_ = is_digit(byte) ? Centre::modifier : Centre::other;
            break;
        case Centre::other:
            break;
        }
        return incomplete;
    }
    if (is_intermediate(byte)) {
        part_ = Part::intermediates;
        return incomplete;
    }
    // The keypad's centre key with Num Lock off: "ESC [ E", with modifiers "ESC [ 1 ; n E", and
    // on the Linux console "ESC [ G". No other key sends these.
    const bool centre = (centre_ == Centre::no_parameters && (byte == 'E' || byte == 'G')) ||
                        (centre_ == Centre::modifier && byte == 'E');
    return end(centre ? centre_key : one_key);
}

// After an intermediate byte only more of them may come before the final byte, and no centre key
// has one.
KeyReading KeyReader::in_intermediates(unsigned char byte)
{
    return is_intermediate(byte) ? incomplete : end(one_key);
}

// "ESC O" and one final byte. Older xterms put a modifier's parameter before it ("ESC O 5 P" for
// Ctrl+F1); it is read with the key, so that none of it reaches the shell. Any other byte ends
// the sequence all the same.
KeyReading KeyReader::in_ss3(unsigned char byte)
{
    if (is_parameter(byte)) {
        part_ = Part::ss3_parameters;
        return incomplete;
    }
    // "ESC O E": the centre key with an application keypad.
    return end(part_ == Part::ss3 && byte == 'E' ? centre_key : one_key);
}

} // namespace console
