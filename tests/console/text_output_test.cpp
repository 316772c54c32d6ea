#include "console/text_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextOutput, EveryLineFeedBecomesCarriageReturnLineFeed)
{
    std::string written;
    int writes = 0;
    console::TextOutput out([&](std::span<const char> bytes) {
        written.append(bytes.data(), bytes.size());
        ++writes;
        return true;
    });
    out << "\nab\n\n"
        << "\r\x1A";
    EXPECT_EQ(written, "\r\nab\r\n\r\n\r\x1A");
    EXPECT_EQ(writes, 2); // each insertion written through at once

    // A text longer than one chunk comes out whole.
    written.clear();
    std::string pairs;
    for (int i = 0; i < 1000; ++i) {
        pairs += "\r\n";
    }
    out << std::string(1000, '\n');
    EXPECT_EQ(written, pairs);
}

// An insertion goes out in pieces when it is long: a line feed at every place of a long text,
// its CR LF falling before, across and after the end of each piece, and the last byte after it.
TEST(TextOutput, ALongInsertionComesOutWholeWhereverItsLineFeedsFall)
{
    std::string written;
    console::TextOutput out([&](std::span<const char> bytes) {
        written.append(bytes.data(), bytes.size());
        return true;
    });
    for (std::size_t plain = 0; plain < 600; ++plain) {
        written.clear();
        out << std::string(plain, 'x') + "\n\ny\n" + std::string(plain % 7, 'z');
        EXPECT_EQ(written, std::string(plain, 'x') + "\r\n\r\ny\r\n" + std::string(plain % 7, 'z'))
            << plain << " bytes before the first line feed";
    }
}

TEST(TextOutput, AFailedWriteDropsEverythingAfterIt)
{
    std::string written;
    bool accept = true;
    console::TextOutput out([&](std::span<const char> bytes) {
        if (accept) {
            written.append(bytes.data(), bytes.size());
        }
        return accept;
    });
    out << "one";
    EXPECT_FALSE(out.failed());
    accept = false;
    out << "two";
    accept = true;
    out << "three";
    EXPECT_EQ(written, "one");
    EXPECT_TRUE(out.failed()); // for the exit status: the stream remembers the failure
}

} // namespace
