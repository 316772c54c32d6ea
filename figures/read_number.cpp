// Placeholder reader until the program's own reader lands: digits, a point and digits only.
#include "figures/read_number.h"

#include <cstdlib>
#include <string>

namespace figures {

void read_number(console::TextInput& in, float& target)
{
    if (!in.is_good()) {
        in.set_state(console::TextInput::fail);
        return;
    }
    int c = in.peek();
    while (c == ' ' || c == '\n' || c == '\t') {
        in.skip();
        c = in.peek();
    }
    std::string text;
    while (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e') {
        text += static_cast<char>(c);
        in.skip();
        c = in.peek();
    }
    if (c == console::TextInput::end_of_input) {
        in.set_state(console::TextInput::eof);
    }
    if (text.empty()) {
        in.set_state(console::TextInput::fail);
        return;
    }
    target = std::strtof(text.c_str(), nullptr);
}

} // namespace figures
