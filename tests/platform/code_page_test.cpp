#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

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

// Every byte from 0x80 to 0xFF converts as the C library's own CP437 converter has it, and back.
TEST(CodePage, UpperHalfMatchesTheCLibrary) {
    const iconv_t converter = iconv_open("UTF-8", "CP437");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP437";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in = static_cast<char>(byte);
        char out[8] = {};
        char* inPos = &in;
        char* outPos = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPos, &inLeft, &outPos, &outLeft),
                  static_cast<std::size_t>(-1))
            << "byte " << byte;
        const std::string expected(out, outPos);
        EXPECT_EQ(OemToChar(std::string(1, in)), expected) << "byte " << byte;
        EXPECT_EQ(CharToOem(expected), std::string(1, in)) << "byte " << byte;
    }
    iconv_close(converter);
}
