#pragma once

// Tells where one key ends in the bytes a terminal sends: a character is one byte (or, from a
// terminal that sends UTF-8, one UTF-8 sequence), while function, cursor and editing keys arrive
// as escape sequences of several bytes. The key wait reads a key to its end so that none of its
// bytes is left for the next program.

namespace console {

// A terminal sends the bytes of one escape sequence together; a gap this long after a byte of one
// means that the sequence has ended there, after an Esc that Esc was pressed alone.
inline constexpr int escape_pause_milliseconds = 100;

// How the terminal encodes the characters it sends: one byte each (a code page such as 866), or
// UTF-8.
enum class TerminalEncoding { single_byte, utf8 };

// What a byte, or a pause, made of the key being read.
enum class KeyReading {
    incomplete, // more bytes to come
    key,        // a key that ends the wait
    skipped,    // a key that the wait passes over
};

// Follows the bytes of one key after another as they arrive, by the grammar of their kind, so
// that a sequence of any length is read to its end while only its progress is kept.
class KeyReader
{
public:
    explicit KeyReader(TerminalEncoding encoding) : encoding_(encoding) {}

    // The next byte: the key is incomplete, or it ends with this byte (a key, or one that is
    // passed over); the next byte then begins a new key.
    KeyReading take(unsigned char byte);

    // Nothing more arrived within the pause a terminal never leaves inside a sequence: what has
    // come of the key is then one key (a lone Esc, most often). Incomplete when no key has begun.
    KeyReading pause();

private:
    // The kind of key read so far.
    enum class Part {
        none,             // no key begun
        escape,           // Esc, perhaps Alt with a key
        control_sequence, // after "ESC [", and its parameter bytes if any came
        intermediates,    // in a control sequence, after an intermediate byte
        linux_function,   // after "ESC [ [", the Linux console's F1 to F5
        ss3,              // after "ESC O"
        ss3_parameters,   // after "ESC O" and a modifier's parameter bytes
        character,        // a UTF-8 character short of its continuation bytes
    };
    // How far the parameters match the keypad's centre key, "1 ; digits", or none at all.
    enum class Centre { no_parameters, one, separator, modifier, other };

    KeyReading begin_character(unsigned char byte);
    KeyReading in_escape(unsigned char byte);
    KeyReading in_control_sequence(unsigned char byte);
    KeyReading in_intermediates(unsigned char byte);
    KeyReading in_ss3(unsigned char byte);
    KeyReading in_character(unsigned char byte);
    KeyReading end(KeyReading reading);

    TerminalEncoding encoding_;
    Part part_ = Part::none;
    bool alt_ = false; // a second Esc read: Alt with Esc, or with an escape sequence
    Centre centre_ = Centre::no_parameters; // in a control sequence's parameters
    int continuations_left_ = 0;            // bytes a UTF-8 character still needs
};

} // namespace console
