#include "numbers/read_number.h"

#include "byte_classes.h"
#include "decimal_to_float.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

namespace reader {

namespace {

using console::TextInput;

// A written exponent this large decides infinity or zero alone: the digits before it move the
// point by fewer than digit_limit places, and floats end near 10^-45 and 10^39.
constexpr int exponent_cap = 100 * digit_limit;

// The length of the run at the front of `bytes` of what `single` accepts; `whole` accepts eight
// such bytes at once, or sends them to the byte-wise test. Sixteen bytes go in one step while the
// run lasts, which halves the loop's own work per byte.
template <bool (*whole)(Word), bool (*single)(char)>
std::size_t run_length(std::span<const char> bytes)
{
    std::size_t length = 0;
    for (Word pair[2]; length + sizeof pair <= bytes.size(); length += sizeof pair) {
        std::memcpy(pair, bytes.data() + length, sizeof pair);
        if (!whole(pair[0]) || !whole(pair[1])) {
            break;
        }
    }
    for (Word word; length + sizeof word <= bytes.size(); length += sizeof word) {
        std::memcpy(&word, bytes.data() + length, sizeof word);
        if (!whole(word)) {
            break;
        }
    }
    while (length < bytes.size() && single(bytes[length])) {
        ++length;
    }
    return length;
}

// The digits of the significand as the conversion needs them: the first kept_digits significant
// ones, whether a nonzero digit followed them, and the power of ten of the last one kept.
class Significand
{
public:
    // An integer digit dropped for want of room still moves the point.
    void integer_digit(char digit)
    {
        if (!keep(digit) && count_ == kept_.size()) {
            ++exponent_;
        }
    }

    // A fraction digit moves the point when kept, and so does a zero before the first one kept.
    void fraction_digit(char digit)
    {
        if (keep(digit) || count_ == 0) {
            --exponent_;
        }
    }

    Decimal decimal(bool negative, int written_exponent) const
    {
        return {{kept_.data(), count_}, dropped_nonzero_, negative, exponent_ + written_exponent};
    }

private:
    // Keeps a significant digit while there is room; false for a leading zero or a dropped digit.
    bool keep(char digit)
    {
        if (count_ == 0 && digit == '0') {
            return false;
        }
        if (count_ == kept_.size()) {
            dropped_nonzero_ = dropped_nonzero_ || digit != '0';
            return false;
        }
        kept_[count_++] = digit;
        return true;
    }

    std::array<char, kept_digits> kept_{};
    std::size_t count_ = 0;
    bool dropped_nonzero_ = false;
    int exponent_ = 0;
};

// The value of the written exponent, held at exponent_cap once it gets there.
class Exponent
{
public:
    void digit(char digit) { value_ = std::min(value_ * 10 + (digit - '0'), exponent_cap); }
    int value(bool negative) const { return negative ? -value_ : value_; }

private:
    int value_ = 0;
};

// Consumes the run of bytes at the front of the input that `single` accepts, handing it to `take`
// a buffered piece at a time; false when the input ended in the run. The pieces come from `view`:
// a run of digits must not see a carriage return, which text mode drops; a run of whitespace may.
template <bool (*whole)(Word), bool (*single)(char), class Take>
bool consume_run(TextInput& in, std::span<const char> (TextInput::*view)(), Take take)
{
    for (;;) {
        const std::span<const char> bytes = (in.*view)();
        if (bytes.empty()) {
            return false;
        }
        const std::size_t length = run_length<whole, single>(bytes);
        take(bytes.first(length));
        in.consume(length);
        if (length < bytes.size()) {
            return true;
        }
    }
}

bool skip_whitespace(TextInput& in)
{
    return consume_run<all_whitespace, is_whitespace>(in, &TextInput::buffered_with_returns,
                                                      [](std::span<const char>) {});
}

// The digits of one number counted against the limit.
class DigitCount
{
public:
    // Consumes a run of digits, handing each to `take` while the number stays within the digit
    // limit; past it the run is still consumed to its end. False when the run was empty.
    template <class Take>
    bool run(TextInput& in, Take take)
    {
        bool any = false;
        consume_run<all_digits, is_digit>(
            in, &TextInput::buffered, [&](std::span<const char> digits) {
                const std::size_t within = std::min(digits.size(), left_);
                std::for_each(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(within),
                              take);
                left_ -= within;
                over_limit_ = over_limit_ || within < digits.size();
                any = any || !digits.empty();
            });
        return any;
    }

    bool over_limit() const { return over_limit_; }

private:
    std::size_t left_ = digit_limit;
    bool over_limit_ = false;
};

// Reads the text of one number and converts it; nothing when the text is not a number. The
// stream is good on entry.
std::optional<float> read_value(TextInput& in)
{
    if (!skip_whitespace(in)) {
        return std::nullopt;
    }
    bool negative = false;
    if (const int sign = in.peek(); sign == '+' || sign == '-') {
        negative = sign == '-';
        in.skip();
        if (!skip_whitespace(in)) {
            return std::nullopt;
        }
    }

    DigitCount count;
    Significand significand;
    bool any_digit = count.run(in, [&](char c) { significand.integer_digit(c); });
    if (!count.over_limit() && in.peek() == '.') {
        in.skip();
        any_digit = count.run(in, [&](char c) { significand.fraction_digit(c); }) || any_digit;
    }
    if (!any_digit || count.over_limit()) {
        return std::nullopt;
    }

    Exponent exponent;
    bool negative_exponent = false;
    if (const int e = in.peek(); e == 'e' || e == 'E') {
        in.skip();
        if (const int sign = in.peek(); sign == '+' || sign == '-') {
            negative_exponent = sign == '-';
            in.skip();
        }
        if (!count.run(in, [&](char c) { exponent.digit(c); }) || count.over_limit()) {
            return std::nullopt;
        }
    }
    return decimal_to_float(significand.decimal(negative, exponent.value(negative_exponent)));
}

} // namespace

void read_number(TextInput& in, float& target)
{
    // Standard output needs no flush first: it is written through at every insertion.
    if (!in.is_good()) {
        in.set_state(TextInput::fail);
        return;
    }
    const std::optional<float> value = read_value(in);
    // The read stopped at a byte that it looked at, or at the end: this peek waits for nothing.
    const bool ended = in.peek() == TextInput::end_of_input;
    const bool broken = (in.state() & TextInput::bad) != 0; // the source failed: no end of input
    if (ended && !broken) {
        in.set_state(TextInput::eof);
    }
    if (!value || broken) {
        in.set_state(TextInput::fail);
        return;
    }
    target = *value;
}

} // namespace reader
