/*
 * Turns chunks from a source into text-mode bytes through one buffer. refill() loads it and cuts
 * it at Ctrl+Z; buffered() steps over carriage returns and yields the run before the next one,
 * whose first byte peek() reports. The spans point into the buffer, so a later refill overwrites
 * them.
 */
#include "console/text_input.h"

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
    const std::span<const char> bytes = buffered();
    // Through unsigned char, byte 0xFF becomes 255 and not -1, which is end_of_input.
    return bytes.empty() ? end_of_input : static_cast<unsigned char>(bytes.front());
}

std::span<const char> TextInput::buffered()
{
    // A loop, since a fresh buffer can itself start with carriage returns or hold nothing else.
    while (begin_ == end_ || buffer_[begin_] == carriage_return) {
        if (begin_ != end_) {
            ++begin_; // dropped
        } else if (!refill()) {
            return {};
        }
    }
    // A carriage return found before stays the next one while nothing has passed it; begin_ is
    // never one, so equal means not looked for since the last refill.
    if (return_at_ <= begin_) {
        const char* const first = buffer_.data() + begin_;
        const void* found = std::memchr(first, carriage_return, end_ - begin_);
        // For "12\r\n" this is 2, giving the run "12"; once begin_ is 3, the next search gives 4.
        return_at_ =
            found == nullptr
                ? end_
                : begin_ + static_cast<std::size_t>(static_cast<const char*>(found) - first);
    }
    return std::span<const char>(buffer_).subspan(begin_, return_at_ - begin_);
}

std::span<const char> TextInput::buffered_with_returns()
{
    if (begin_ == end_) {
        refill();
    }
    return std::span<const char>(buffer_).subspan(begin_, end_ - begin_);
}

bool TextInput::refill()
{
    // With return_at_ at 0, buffered() searches the new bytes.
    begin_ = end_ = return_at_ = 0;
    while (!ended_ && end_ == 0) {
        const long count = source_(buffer_);
        if (count <= 0) {
            ended_ = true;
            if (count < 0) {
                set_state(bad);
            }
            break;
        }
        const void* stop = std::memchr(buffer_.data(), ctrl_z, static_cast<std::size_t>(count));
        if (stop != nullptr) {
            ended_ = true;
        }
        // A Ctrl+Z as the first byte leaves end_ at 0, so the refill reports no input.
        end_ = stop == nullptr
                   ? static_cast<std::size_t>(count)
                   : static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
    }
    return end_ != 0;
}

} // namespace console
