#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace console {

// Standard output in text mode: every line feed goes out as a carriage return and a line feed,
// every other byte unchanged. Each insertion is written through at once, so nothing is ever
// pending. Once a write fails, the stream is failed and drops everything after it.
class TextOutput
{
public:
    // Writes all of the bytes; false when that failed.
    using Sink = std::function<bool(std::span<const char>)>;

    explicit TextOutput(Sink sink);

    TextOutput& operator<<(std::string_view text);

    // Whether a write has failed, and with it everything after it.
    bool failed() const { return failed_; }

private:
    Sink sink_;
    bool failed_ = false;
};

} // namespace console
