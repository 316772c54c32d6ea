#include "console/text_output.h"

#include <array>
#include <utility>

namespace console {

TextOutput::TextOutput(Sink sink) : sink_(std::move(sink)) {}

TextOutput& TextOutput::operator<<(std::string_view text)
{
    // Translated in chunks; a chunk has room for a whole CR LF at its end.
    std::array<char, 256> chunk{};
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size() && !failed_; ++i) {
        if (text[i] == '\n') {
            chunk[used++] = '\r';
        }
        chunk[used++] = text[i];
        if (used >= chunk.size() - 1 || i + 1 == text.size()) {
            failed_ = !sink_(std::span<const char>(chunk.data(), used));
            used = 0;
        }
    }
    return *this;
}

} // namespace console
