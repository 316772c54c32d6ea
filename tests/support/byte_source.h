#pragma once

// Standard input as a test supplies it: given bytes, handed out in pieces of a chosen size, then
// the end of the input or a failure of the source.

#include "console/text_input.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct ByteSource
{
    std::string bytes;
    std::size_t piece = std::string::npos;                 // the most bytes one call delivers
    bool fails_at_end = false;                             // -1 instead of 0 once the bytes are out
    std::shared_ptr<int> calls = std::make_shared<int>(0); // shared by the copies TextInput makes
    std::size_t delivered = 0;
    std::vector<std::size_t> first_pieces{}; // the most bytes of each first call, before `piece`

    long operator()(std::span<char> buffer)
    {
        ++*calls;
        if (delivered == bytes.size()) {
            return fails_at_end ? -1 : 0;
        }
        const std::size_t most = static_cast<std::size_t>(*calls) <= first_pieces.size()
                                     ? first_pieces[static_cast<std::size_t>(*calls) - 1]
                                     : piece;
        const std::size_t count = std::min({most, buffer.size(), bytes.size() - delivered});
        std::copy_n(bytes.data() + delivered, count, buffer.data());
        delivered += count;
        return static_cast<long>(count);
    }
};

// Everything the input delivers, taken a buffered span at a time.
inline std::string drain(console::TextInput& in)
{
    std::string text;
    for (auto bytes = in.buffered(); !bytes.empty(); bytes = in.buffered()) {
        text.append(bytes.data(), bytes.size());
        in.consume(bytes.size());
    }
    return text;
}

} // namespace test_support
