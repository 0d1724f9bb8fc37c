// The header readers give raw title and name bytes and never read past the end of a file.

#include <gtest/gtest.h>

#include "sound/module_header.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

std::optional<ModuleHeaderText> ReadText(Format format, std::span<const std::uint8_t> bytes) {
    switch (format) {
    case Format::Mod:
        return ReadModHeaderText(bytes, 31);
    case Format::S3m:
        return ReadS3mHeaderText(bytes);
    case Format::Xm:
        return ReadXmHeaderText(bytes);
    }
    return std::nullopt;
}

ModuleSpec NamedSpec() {
    ModuleSpec song = ThreeOrderSong();
    song.title = std::string("Caf\x82\0hidden", 11);
    song.instruments = {Instrument{"\xB0\xB1 lead"}, Instrument{"bass"},
                        Instrument{std::string("pad\0x", 5)}};
    return song;
}

class ModuleHeaderTest : public testing::TestWithParam<Format> {};

TEST_P(ModuleHeaderTest, RawBytesUpToTheFirstNul) {
    const auto bytes = module_writer::Write(GetParam(), NamedSpec());
    const auto text = ReadText(GetParam(), bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->title, "Caf\x82");
    ASSERT_GE(text->names.size(), 3u);
    EXPECT_EQ(text->names[0], "\xB0\xB1 lead");
    EXPECT_EQ(text->names[1], "bass");
    EXPECT_EQ(text->names[2], "pad");
    EXPECT_EQ(text->names.size(), GetParam() == Format::Mod ? 31u : 3u);
}

// Every truncation of the file gives a prefix of the full answer. Each prefix lives in a buffer
// of its own size, so the address sanitizer catches a read past its end.
TEST_P(ModuleHeaderTest, TruncatedFilesGivePrefixes) {
    const auto bytes = module_writer::Write(GetParam(), NamedSpec());
    const auto full = ReadText(GetParam(), bytes);
    ASSERT_TRUE(full);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + size);
        const auto text = ReadText(GetParam(), prefix);
        if (!text)
            continue;
        EXPECT_EQ(text->title, full->title) << "size " << size;
        ASSERT_LE(text->names.size(), full->names.size()) << "size " << size;
        for (std::size_t i = 0; i < text->names.size(); ++i) {
            EXPECT_EQ(text->names[i], full->names[i]) << "size " << size << " name " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ModuleHeaderTest, testing::ValuesIn(kFormats), FormatName);

TEST(ModuleHeaderTest, ForeignBytesAreRefused) {
    const std::vector<std::uint8_t> text(2000, 'x');
    EXPECT_FALSE(ReadS3mHeaderText(text));
    EXPECT_FALSE(ReadXmHeaderText(text));
    EXPECT_FALSE(ReadModHeaderText(std::vector<std::uint8_t>(19, 'x'), 31));
}

// Pointers and sizes that point far outside the file end the names instead of reading there.
TEST(ModuleHeaderTest, WildOffsetsEndTheNames) {
    auto s3m = module_writer::WriteS3m(NamedSpec());
    const std::size_t pointers = 0x60 + 3; // after three order bytes
    s3m[pointers + 2] = 0xFF;              // second instrument's parapointer
    s3m[pointers + 3] = 0xFF;
    const auto s3mText = ReadS3mHeaderText(s3m);
    ASSERT_TRUE(s3mText);
    EXPECT_EQ(s3mText->names.size(), 1u);

    auto xm = module_writer::WriteXm(NamedSpec());
    xm[60] = xm[61] = xm[62] = xm[63] = 0xFF; // header size
    const auto xmText = ReadXmHeaderText(xm);
    ASSERT_TRUE(xmText);
    EXPECT_EQ(xmText->title, "Caf\x82");
    EXPECT_TRUE(xmText->names.empty());
}

} // namespace
