// The run's texts, encoded from their Russian source, against the bytes of the byte tables.

#include "texts.h"

#include "support/texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

namespace texts = test_support::texts;

TEST(Texts, TheRunsTextsAreTheirCodePageBytes)
{
    EXPECT_EQ(std::string_view(demo::line_break), texts::name_start);
    EXPECT_EQ(std::string_view(demo::name_end), texts::name_end);
    EXPECT_EQ(std::string_view(demo::area_label), texts::area_label);
    EXPECT_EQ(std::string_view(demo::volume_label), texts::volume_label);
    EXPECT_EQ(std::string_view(demo::as_cylinder), texts::as_cylinder);
    EXPECT_EQ(std::string_view(demo::closing), texts::closing);
}

} // namespace
