#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>

namespace console {

// Standard input in text mode: every carriage return is dropped, and a Ctrl+Z byte ends the input
// for good. Bytes go through a fixed buffer, so any amount of input is read in constant memory.
// Like a standard input stream it has a sticky state: once not good, nothing makes it good again.
// A carriage return is dropped when it is reached, not copied out of the buffer beforehand, so
// that a reader to which it is whitespace can skip it among the other whitespace at no cost.
class TextInput
{
public:
    // Fills the start of the buffer and returns the count, 0 at the end of input, -1 on a failure.
    using Source = std::function<long(std::span<char>)>;

    enum State : unsigned { good = 0, eof = 1, fail = 2, bad = 4 };

    static constexpr int end_of_input = -1;

    explicit TextInput(Source source);

    bool is_good() const { return state_ == good; }
    unsigned state() const { return state_; }
    void set_state(unsigned bits) { state_ |= bits; }

    // The next byte (0 to 255) without consuming it, or end_of_input. Waits for the source only
    // when nothing is buffered. A failing source sets the bad state and ends the input.
    int peek();

    // Consumes the byte that peek() returned.
    void skip() { ++begin_; }

    // The buffered bytes up to the next carriage return, at least one unless the input has
    // ended, for reading a run at once; consume(n) takes the first n of them.
    std::span<const char> buffered();
    void consume(std::size_t n) { begin_ += n; }

    // The same with the carriage returns still in them, for skipping a run of bytes to which a
    // carriage return belongs (whitespace): dropped or skipped, it is gone just the same.
    std::span<const char> buffered_with_returns();

private:
    bool refill();

    Source source_;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t return_at_ = 0; // the next carriage return from begin_ on, or end_, once looked for
    bool ended_ = false; // the source ended or failed, or a Ctrl+Z came: nothing more is read
    unsigned state_ = good;
};

} // namespace console
