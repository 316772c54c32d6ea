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

void read_key_presses()
{
    for (;;) {
        web::KeyPress key{};
        web::host_next_key_press(&key);
        if (key_press_ends_wait(static_cast<unsigned char>(key.character), key.virtual_key,
                                key.control_key_state)) {
            return;
        }
    }
}

// Reads bytes until they make a key that ends the wait, skipping keys that do not, or until
// reading fails; the pause that ends a key cut short is measured from its last byte.
void read_terminal_keys(TerminalEncoding encoding)
{
    KeyReader reader(encoding);
    int pause = for_ever; // but while a key is incomplete
    for (;;) {
        unsigned char byte = 0;
        const int count = web::host_read_terminal(&byte, pause);
        if (count < 0) {
            return;
        }
        const KeyReading reading = count == 0 ? reader.pause() : reader.take(byte);
        if (reading == KeyReading::key) {
            return;
        }
        pause = reading == KeyReading::incomplete ? escape_pause_milliseconds : for_ever;
    }
}
} // namespace

void wait_for_key()
{
    const OpenKeyboard keyboard;
    switch (keyboard.kind()) {
    case web::key_presses:
        read_key_presses();
        break;
    case web::single_byte_terminal:
        read_terminal_keys(TerminalEncoding::single_byte);
        break;
    case web::utf8_terminal:
        read_terminal_keys(TerminalEncoding::utf8);
        break;
    case web::no_keyboard:
        break;
    }
}

} // namespace console
