#include "console/text_input.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace console {

namespace {
constexpr char carriage_return = '\r';
constexpr char ctrl_z = '\x1A'; // the text-mode end of input

// Copies [from, last) to `to` but for the carriage returns, without a branch on the bytes.
char* copy_but_carriage_returns(const char* from, const char* last, char* to)
{
    for (; from != last; ++from) {
        *to = *from;
        to += *from != carriage_return;
    }
    return to;
}

// Drops the carriage returns from [first, last) and returns the new end, eight bytes at a time:
// a word without one moves whole, a word of nothing else goes whole, any other byte by byte.
char* drop_carriage_returns(char* first, char* last)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    char* to = first;
    const char* from = first;
    for (std::uint64_t word; last - from >= 8; from += 8) {
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t zero_at_return = word ^ (ones * carriage_return);
        // The classic zero-byte test: nonzero exactly when some byte is zero.
        if (((zero_at_return - ones) & ~zero_at_return & (ones * 0x80)) == 0) {
            std::memcpy(to, &word, sizeof word);
            to += sizeof word;
        } else if (zero_at_return != 0) {
            to = copy_but_carriage_returns(from, from + sizeof word, to);
        }
    }
    return copy_but_carriage_returns(from, last, to);
}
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
            last = drop_carriage_returns(cr, last);
        }
        end_ = static_cast<std::size_t>(last - first);
    }
    return end_ != 0;
}

} // namespace console
