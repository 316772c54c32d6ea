// The key wait in the page and under Node. The page reports key presses, judged by the same rule
// and key table as on the Windows console; Node reads its controlling terminal's bytes, which
// the same reader as on Linux makes keys of.

#include "console/console.h"
#include "key_press_table.h"
#include "terminal_keys.h"
#include "web_host.h"

namespace console {

namespace {
constexpr int for_ever = -1;

// The host's keyboard, open while the wait runs.
class OpenKeyboard
{
public:
    OpenKeyboard() : kind_(web::host_open_keyboard()) {}
    ~OpenKeyboard() { web::host_close_keyboard(); }
    OpenKeyboard(const OpenKeyboard&) = delete;
    OpenKeyboard& operator=(const OpenKeyboard&) = delete;
    web::Keyboard kind() const { return kind_; }

private:
    web::Keyboard kind_;
};

int read_key_presses()
{
    for (;;) {
        web::KeyPress key{};
        web::host_next_key_press(&key);
        if (const int code = key_press_code(static_cast<unsigned char>(key.character),
                                            key.virtual_key, key.control_key_state);
            code != 0) {
            return code;
        }
    }
}

// Reads bytes until they make a key that ends the wait, skipping keys that do not; the pause that
// ends a key cut short is measured from its last byte.
int read_terminal_keys(TerminalEncoding encoding)
{
    KeyReader reader(encoding);
    int pause = for_ever; // but while a key is incomplete
    for (;;) {
        unsigned char byte = 0;
        const int count = web::host_read_terminal(&byte, pause);
        if (count < 0) {
            return 0;
        }
        const KeyReading reading = count == 0 ? reader.pause() : reader.take(byte);
        if (reading.kind == KeyReading::key) {
            return reading.code;
        }
        pause = reading.kind == KeyReading::incomplete ? escape_pause_milliseconds : for_ever;
    }
}
} // namespace

int wait_for_key()
{
    const OpenKeyboard keyboard;
    switch (keyboard.kind()) {
    case web::key_presses:
        return read_key_presses();
    case web::single_byte_terminal:
        return read_terminal_keys(TerminalEncoding::single_byte);
    case web::utf8_terminal:
        return read_terminal_keys(TerminalEncoding::utf8);
    case web::no_keyboard:
        break;
    }
    return 0;
}

} // namespace console
