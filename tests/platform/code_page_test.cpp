#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

struct CodePageRow {
    std::string oem;
    std::string utf8;
};

class CodePage : public ::testing::TestWithParam<CodePageRow> {};

TEST_P(CodePage, ConvertsBothWays) {
    EXPECT_EQ(OemToChar(GetParam().oem), GetParam().utf8);
    EXPECT_EQ(CharToOem(GetParam().utf8), GetParam().oem);
}

INSTANTIATE_TEST_SUITE_P(
    Cp437, CodePage,
    ::testing::Values(
        CodePageRow{"plain ASCII 0-9", "plain ASCII 0-9"},
        CodePageRow{"Caf\x82", "Caf\xC3\xA9"},                   // e-acute
        CodePageRow{"\x80\x9A\xE1", "\xC3\x87\xC3\x9C\xC3\x9F"}, // C-cedilla, U-umlaut, sharp s
        CodePageRow{"\xB0\xC9\xCD\xBB",
                    "\xE2\x96\x91\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"}, // shade and box drawing
        CodePageRow{"\xFE\xFF", "\xE2\x96\xA0\xC2\xA0"},                 // square, no-break space
        CodePageRow{"", ""}));

TEST(CodePage, OemTextEndsAtTheFirstNul) {
    EXPECT_EQ(OemToChar(std::string("abc\0def", 7)), "abc");
}

TEST(CodePage, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    EXPECT_EQ(CharToOem("\xE2\x82\xAC"), "?"); // the euro sign is not in CP437
    EXPECT_EQ(CharToOem("a\xC3"
                        "b"),
              "a?b");                                   // a cut sequence
    EXPECT_EQ(CharToOem("\xF0\x9F\x8E\xB5!"), "?!");    // outside the basic plane
    EXPECT_EQ(CharToOem(std::string("x\0y", 3)), "xy"); // no NUL survives
}
