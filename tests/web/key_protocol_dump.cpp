// The console's key protocol as the module's own code has it, as JSON, for key-protocol-test.mjs
// to hold against the hosts' side (web/key-protocol.mjs, web/module.mjs): the key table's
// virtual-key codes and control-key-state bits by name, the code page 866 byte of every character
// that the texts may hold, and the numbers of the host's keyboards.
#include "console/cp866.h"
#include "key_protocol.h"
#include "web_host.h"

#include <cstdio>

namespace {

template <std::size_t N>
void print_codes(const char* name, const console::key_protocol::Code (&codes)[N])
{
    std::printf("\"%s\": {", name);
    const char* separator = "";
    for (const auto& code : codes) {
        std::printf("%s\"%.*s\": %lu", separator, static_cast<int>(code.name.size()),
                    code.name.data(), code.value);
        separator = ", ";
    }
    std::printf("}");
}

} // namespace

int main()
{
    std::printf("{");
    print_codes("virtual_keys", console::key_protocol::virtual_keys);
    std::printf(", ");
    print_codes("control_keys", console::key_protocol::control_keys);
    // Every character of the Basic Latin and the Cyrillic blocks that has a byte.
    std::printf(", \"cp866\": [");
    const char* separator = "";
    for (char32_t c = 0; c < 0x500; ++c) {
        const int byte = console::cp866_byte_or_none(c);
        if (byte >= 0) {
            std::printf("%s[%u, %d]", separator, static_cast<unsigned>(c), byte);
            separator = ", ";
        }
    }
    std::printf("], \"keyboards\": {\"no_keyboard\": %d, \"key_presses\": %d, "
                "\"single_byte_terminal\": %d, \"utf8_terminal\": %d}}\n",
                console::web::no_keyboard, console::web::key_presses,
                console::web::single_byte_terminal, console::web::utf8_terminal);
}
