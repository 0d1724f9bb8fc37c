// Loading modules and reading what they hold through the real sound library.

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <pulse/version.h>

#include <libopenmpt/libopenmpt.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "sound/openmpt_sound_library.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Copies a fixed 32-byte name field up to its first NUL, or all 32 bytes when it has none, so a
// field without a terminator is never read past its end; a field holding "first" and then zeros
// gives "first".
std::string Text(const char* field) {
    return std::string(field, ::strnlen(field, 32));
}

// Each test gets its own temporary directory and library, and runs once for each format it is
// given.
class ModuleInfoTest : public testing::TestWithParam<Format> {
protected:
    TempDir Dir;
    OpenMptSoundLibrary Library;
};

TEST_P(ModuleInfoTest, NumbersTitleAndNamesAsTheFileHasThem) {
    ModuleSpec song = ThreeOrderSong();
    // Seven visible bytes, three of them above 0x7F, then a NUL at index 7 and "hidden" after it:
    // the name must stop at the NUL and keep its high bytes unchanged.
    song.title = std::string("Caf\x82 \xB0\xDB\0hidden", 14);
    song.channels = 6;
    // The counts checked below differ, songLength three and numPatterns four, so the two fields
    // must be read separately.
    song.patterns.push_back(Pattern{});
    // One name with high bytes, one empty, and one with junk after an embedded NUL that must not
    // appear in the result.
    song.instruments = {Instrument{"\x9B lead \xE1"}, Instrument{""},
                        Instrument{std::string("bass\0junk", 9)}};
    const MIDASmodule module = Library.MIDASloadModule(Dir.Save("song", GetParam(), song));
    ASSERT_NE(module, 0u);

    MIDASmoduleInfo info;
    // A non-zero fill, so any byte the library leaves unwritten shows up as 0x5A instead of
    // passing as a zero.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_TRUE(Library.MIDASgetModuleInfo(module, &info));
    EXPECT_EQ(Text(info.songName), "Caf\x82 \xB0\xDB");
    // The byte after the terminator is expected to be zero too, neither the "hidden" tail nor the
    // 0x5A fill.
    EXPECT_EQ(info.songName[8], '\0');
    EXPECT_EQ(info.songLength, 3u);
    EXPECT_EQ(info.numPatterns, 4u);
    EXPECT_EQ(info.numChannels, 6u);
    // A MOD file always holds 31 sample slots, so MOD reports 31; the other formats report the
    // three instruments written.
    const unsigned instruments = GetParam() == Format::Mod ? 31 : 3;
    EXPECT_EQ(info.numInstruments, instruments);

    const std::vector<std::string> names = {"\x9B lead \xE1", "", "bass"};
    for (unsigned i = 0; i < instruments; ++i) {
        MIDASinstrumentInfo ins;
        std::memset(&ins, 0x5A, sizeof ins);
        ASSERT_TRUE(Library.MIDASgetInstrumentInfo(module, static_cast<int>(i), &ins)) << i;
        // Slots past the three written names are expected to have empty names.
        EXPECT_EQ(Text(ins.instName), i < names.size() ? names[i] : "") << i;
        // Every reserved byte must be overwritten with zero, which the 0x5A fill makes visible.
        EXPECT_TRUE(std::all_of(ins.reserved, ins.reserved + 32, [](auto b) { return b == 0; }));
    }
    MIDASinstrumentInfo ins;
    // An index equal to the count is one past the end and is refused, as is a negative one.
    EXPECT_FALSE(Library.MIDASgetInstrumentInfo(module, static_cast<int>(instruments), &ins));
    EXPECT_FALSE(Library.MIDASgetInstrumentInfo(module, -1, &ins));
}

// One instance per entry in kFormats, each named by FormatName.
INSTANTIATE_TEST_SUITE_P(Formats, ModuleInfoTest, testing::ValuesIn(kFormats), FormatName);

TEST(SoundLibraryTest, WhatIsNoModuleGivesZero) {
    TempDir dir;
    OpenMptSoundLibrary library;
    const std::string text = dir.File("notes.mod");
    // 4000 bytes of 'a' behind a .mod name: the extension alone must not make a file load.
    ASSERT_TRUE(module_writer::SaveBytes(text, std::vector<std::uint8_t>(4000, 'a')));
    const std::string empty = dir.File("empty.xm");
    ASSERT_TRUE(module_writer::SaveBytes(empty, {}));
    // A FIFO would block the reader for ever; a module header on 2 GB of sparse file would take
    // 2 GB of memory if it were read.
    const std::string fifo = dir.File("pipe.mod");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.xm");
    ASSERT_TRUE(module_writer::SaveBytes(huge, module_writer::Write(Format::Xm, ModuleSpec{})));
    // off_t{2} << 30 is 2147483648 bytes; the truncate grows the file without writing those bytes.
    ASSERT_EQ(::truncate(huge.c_str(), off_t{2} << 30), 0);
    for (const std::string& path :
         {text, empty, fifo, huge, dir.File("missing.s3m"), dir.File("")}) {
        EXPECT_EQ(library.MIDASloadModule(path), 0u) << path;
    }
    MIDASmoduleInfo info;
    // Handle 0 is what a failed load returns, so each call refuses it.
    EXPECT_FALSE(library.MIDASgetModuleInfo(0, &info));
    EXPECT_FALSE(library.MIDASfreeModule(0));
    EXPECT_EQ(library.MIDASplayModuleSection(0, 0, 0, 0, true), 0u);
}

TEST(SoundLibraryTest, TwoModulesLoadedAtOnce) {
    TempDir dir;
    OpenMptSoundLibrary library;
    ModuleSpec first;
    first.title = "first";
    ModuleSpec second = ThreeOrderSong();
    second.title = "second";
    const MIDASmodule a = library.MIDASloadModule(dir.Save("a", Format::Mod, first));
    const MIDASmodule b = library.MIDASloadModule(dir.Save("b", Format::Xm, second));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Two modules loaded together get distinct non-zero handles.
    ASSERT_NE(a, b);

    MIDASmoduleInfo info{};
    ASSERT_TRUE(library.MIDASgetModuleInfo(a, &info));
    EXPECT_EQ(Text(info.songName), "first");
    ASSERT_TRUE(library.MIDASgetModuleInfo(b, &info));
    EXPECT_EQ(Text(info.songName), "second");
    EXPECT_EQ(info.songLength, 3u);

    // A play of b goes on after b is freed; a stays loaded.
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(b, 0, 2, 0, true);
    ASSERT_NE(play, 0u);
    EXPECT_TRUE(library.MIDASfreeModule(b));
    // A second free of the same handle fails, since the first one removed it.
    EXPECT_FALSE(library.MIDASfreeModule(b));
    EXPECT_FALSE(library.MIDASgetModuleInfo(b, &info));
    MIDASplayStatus status{};
    // The play's status stays readable after its module is freed.
    EXPECT_TRUE(library.MIDASgetPlayStatus(play, &status));
    ASSERT_TRUE(library.MIDASgetModuleInfo(a, &info));
    EXPECT_EQ(Text(info.songName), "first");

    // Handles are not given twice while their module lives.
    const MIDASmodule c = library.MIDASloadModule(dir.Save("c", Format::S3m, first));
    EXPECT_NE(c, 0u);
    EXPECT_NE(c, a);
}

TEST(SoundLibraryTest, CloseFreesEverythingAndTheLibraryWorksAgain) {
    TempDir dir;
    OpenMptSoundLibrary library;
    const std::string path = dir.Save("a", Format::S3m, ModuleSpec{});
    const MIDASmodule module = library.MIDASloadModule(path);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    ASSERT_NE(play, 0u);
    // Closing ends every module and play, so the old handles are refused below.
    EXPECT_TRUE(library.MIDASclose());
    MIDASmoduleInfo info;
    MIDASplayStatus status;
    EXPECT_FALSE(library.MIDASgetModuleInfo(module, &info));
    EXPECT_FALSE(library.MIDASgetPlayStatus(play, &status));

    // The library loads and plays again after a close, with no new object needed.
    const MIDASmodule again = library.MIDASloadModule(path);
    ASSERT_NE(again, 0u);
    EXPECT_NE(library.MIDASplayModuleSection(again, 0, 0, 0, true), 0u);
    // The destructor closes what is still open.
}

// The program sets its output options while its window is being built; no sound device may
// open (and no sound server be asked) before the first song plays.
TEST(SoundLibraryTest, OptionsWithNothingPlayingOpenNoDevice) {
    TempDir dir;
    OpenMptSoundLibrary library;
    // Checked first so that the expectations below show the library itself opened audio, not an
    // earlier test.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    library.MIDASstartup();
    library.MIDASinit();
    library.MIDASstartBackgroundPlay(50);
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_MIXRATE, 22050));
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, MIDAS_MODE_8BIT_MONO));
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, MIDAS_FILTER_LESS));
    EXPECT_TRUE(library.MIDASresume());
    // Startup, init, background play, options and resume all leave SDL's audio subsystem unopened.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    const MIDASmodule module = library.MIDASloadModule(dir.Save("a", Format::Xm, ModuleSpec{}));
    // Loading a module still opens nothing; only the play below opens the device.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(library.MIDASplayModuleSection(module, 0, 0, 0, true), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SoundLibraryTest, OptionsOutsideTheirRangesAreRefused) {
    OpenMptSoundLibrary library;
    struct Row {
        int option, value;
        bool accepted;
    };
    // The mix rate is accepted from 8000 to 44100 inclusive; output modes 5, 6, 9 and 10 are
    // accepted but 7 is not; the filter takes 0 to 2; option 3 is unknown and refused.
    const Row rows[] = {
        {MIDAS_OPTION_MIXRATE, 8000, true},   {MIDAS_OPTION_MIXRATE, 44100, true},
        {MIDAS_OPTION_MIXRATE, 7999, false},  {MIDAS_OPTION_MIXRATE, 44101, false},
        {MIDAS_OPTION_OUTPUTMODE, 5, true},   {MIDAS_OPTION_OUTPUTMODE, 6, true},
        {MIDAS_OPTION_OUTPUTMODE, 9, true},   {MIDAS_OPTION_OUTPUTMODE, 10, true},
        {MIDAS_OPTION_OUTPUTMODE, 7, false},  {MIDAS_OPTION_FILTERMODE, 0, true},
        {MIDAS_OPTION_FILTERMODE, 2, true},   {MIDAS_OPTION_FILTERMODE, 3, false},
        {MIDAS_OPTION_FILTERMODE, -1, false}, {3, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(library.MIDASsetOption(row.option, row.value), row.accepted)
            << row.option << " = " << row.value;
    }
}

// The version names libopenmpt, which does the work; the sound output has a text of its own.
TEST(SoundLibraryTest, VersionNamesTheLibrariesInUse) {
    OpenMptSoundLibrary library;
    std::string openmpt = openmpt::string::get("library_version"); // e.g. "0.6.9+r18817.pkg"
    // Cuts at the first '+' or '-', so "0.6.9+r18817.pkg" becomes "0.6.9".
    openmpt = openmpt.substr(0, openmpt.find_first_of("+-"));
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    EXPECT_EQ(library.MIDASgetVersionString(), "1.1 (libopenmpt " + openmpt + ")");
    // Joins SDL's runtime version with PulseAudio's library version.
    EXPECT_EQ(library.GetOutputVersionString(),
              "SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
                  std::to_string(sdl.patch) + ", PulseAudio " + pa_get_library_version());
}

} // namespace

namespace {

// The quick read of a song name must give what a load and its info give, file by file: the same
// name, and a failure exactly where the load fails. Whole, cut short and damaged modules of
// every format, and files that are no module.
TEST(SoundLibraryTest, ReadingASongNameMatchesALoadOnEveryFile) {
    TempDir dir;
    OpenMptSoundLibrary library;
    std::vector<std::string> files;
    // A fixed seed gives the same damaged files on every run.
    std::uint32_t seed = 2024;
    for (const Format format : kFormats) {
        ModuleSpec song = ThreeOrderSong();
        song.title = std::string("Name \x82 of ") + module_writer::Extension(format);
        const std::vector<std::uint8_t> bytes = module_writer::Write(format, song);
        const std::string base = module_writer::Extension(format);
        // The whole file, one byte short, half, and fixed cuts at 600, 80 and 20 bytes; std::min
        // keeps a fixed cut longer than the file to the whole file.
        for (const std::size_t cut : {bytes.size(), bytes.size() - 1, bytes.size() / 2,
                                      std::size_t{600}, std::size_t{80}, std::size_t{20}}) {
            const std::string path = dir.File(base + "-cut" + std::to_string(cut));
            EXPECT_TRUE(module_writer::SaveBytes(
                path, std::vector<std::uint8_t>(
                          bytes.begin(),
                          bytes.begin() + static_cast<long>(std::min(cut, bytes.size())))));
            files.push_back(path);
        }
        for (int variant = 0; variant < 20; ++variant) {
            std::vector<std::uint8_t> damaged = bytes;
            for (int flip = 0; flip < 12; ++flip) {
                // The state wraps modulo 2^32 as a uint32_t; bits from 8 up pick the byte and the
                // top eight bits are XORed into it, so a zero top byte leaves that byte unchanged.
                seed = seed * 1103515245 + 12345;
                damaged[(seed >> 8) % damaged.size()] ^= static_cast<std::uint8_t>(seed >> 24);
            }
            const std::string path = dir.File(base + "-damaged" + std::to_string(variant));
            EXPECT_TRUE(module_writer::SaveBytes(path, damaged));
            files.push_back(path);
        }
    }
    files.push_back(dir.File("missing.mod"));
    const std::string text = dir.File("notes.xm");
    ASSERT_TRUE(module_writer::SaveBytes(text, std::vector<std::uint8_t>(3000, 'z')));
    files.push_back(text);

    int loaded = 0;
    for (const std::string& path : files) {
        // Zero-filled, so the comparison of all 32 bytes below also covers what follows the name.
        char quick[32] = {};
        const bool quickOk = library.ReadSongName(path, quick);
        const MIDASmodule module = library.MIDASloadModule(path);
        // The quick read must fail exactly when a load fails, and succeed exactly when it
        // succeeds.
        EXPECT_EQ(quickOk, module != 0) << path;
        if (module == 0)
            continue;
        ++loaded;
        MIDASmoduleInfo info{};
        library.MIDASgetModuleInfo(module, &info);
        // Compares the full 32 bytes on both sides, padding included, not only the text before the
        // NUL.
        EXPECT_EQ(std::string(quick, sizeof quick),
                  std::string(info.songName, sizeof info.songName))
            << path;
        // Each module is freed before the next file is loaded.
        library.MIDASfreeModule(module);
    }
    // Both outcomes occur, so the comparison means something either way.
    EXPECT_GT(loaded, 3);
    EXPECT_LT(loaded, static_cast<int>(files.size()));
}

} // namespace

// The extensions are libopenmpt's own list, in lower case without a dot, each once; they hold
// the classic three and the other common tracker formats.
TEST(SoundLibraryTest, ExtensionsAreEveryFormatLibopenmptPlays) {
    OpenMptSoundLibrary library;
    const std::vector<std::string> extensions = library.GetSupportedExtensions();
    // The library's list has exactly as many entries as libopenmpt's.
    EXPECT_EQ(extensions.size(), openmpt::get_supported_extensions().size());
    std::set<std::string> seen;
    for (const std::string& extension : extensions) {
        EXPECT_FALSE(extension.empty());
        // No dot and no upper-case letter anywhere in an extension.
        EXPECT_EQ(extension.find_first_of(".ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
            << extension;
        // insert returns false in .second for a duplicate, so each extension must appear once.
        EXPECT_TRUE(seen.insert(extension).second) << extension;
        // libopenmpt itself must accept every extension listed.
        EXPECT_TRUE(openmpt::is_extension_supported2(extension)) << extension;
    }
    for (const char* known :
         {"mod", "s3m", "xm", "it", "mptm", "stm", "669", "mtm", "med", "okt", "far", "ult", "umx"})
        EXPECT_EQ(seen.count(known), 1u) << known;
}
