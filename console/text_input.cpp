#include "console/text_input.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace console {

namespace {
constexpr char carriage_return = '\r';
constexpr char ctrl_z = '\x1A'; // the text-mode end of input
} // namespace

TextInput::TextInput(Source source) : source_(std::move(source)) {}

int TextInput::peek()
{
    if (begin_ == end_ && !refill()) {
        return end_of_input;
    }
    return static_cast<unsigned char>(buffer_[begin_]);
}

std::span<const char> TextInput::buffered()
{
    if (begin_ == end_) {
        refill();
    }
    return std::span<const char>(buffer_).subspan(begin_, end_ - begin_);
}

bool TextInput::refill()
{
    begin_ = end_ = 0;
    while (!ended_ && end_ == 0) {
        const long count = source_(buffer_);
        if (count <= 0) {
            ended_ = true;
            if (count < 0) {
                set_state(bad);
            }
            break;
        }
        char* const first = buffer_.data();
        char* last = first + count;
        if (char* stop =
                static_cast<char*>(std::memchr(first, ctrl_z, static_cast<std::size_t>(count)))) {
            last = stop;
            ended_ = true;
        }
        if (char* cr = static_cast<char*>(
                std::memchr(first, carriage_return, static_cast<std::size_t>(last - first)))) {
            last = std::remove(cr, last, carriage_return);
        }
        end_ = static_cast<std::size_t>(last - first);
    }
    return end_ != 0;
}

} // namespace console
