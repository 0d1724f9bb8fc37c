// The player and vorkalin-render sound alike to the sample: a module played once through the
// real sound library, captured with SDL's disk driver, holds exactly the samples the tool writes
// for it in the same rate, format, filter and volume, and then silence.

#include "sound/openmpt_sound_library.h"
#include "support/module_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sndfile.h>
#include <string>
#include <thread>
#include <vector>

namespace mw = module_writer;

namespace {

// Four channels, two instruments and four arrangement entries of 16 rows: about 7.7 s.
mw::ModuleSpec Song() {
    mw::ModuleSpec song;
    song.channels = 4;
    song.orders = {0, 1, 0, 1};
    song.patterns = {
        mw::Pattern{16,
                    {mw::Cell{0, 0, mw::kMiddleC, 1}, mw::Cell{0, 1, mw::kMiddleC + 7, 2},
                     mw::Cell{4, 2, mw::kMiddleC + 12, 1}, mw::Cell{8, 3, mw::kMiddleC - 5, 2}}},
        mw::Pattern{16,
                    {mw::Cell{0, 0, mw::kMiddleC + 3, 2}, mw::Cell{2, 1, mw::kMiddleC + 10, 1},
                     mw::Cell{6, 3, mw::kMiddleC + 15, 2}}}};
    // The second instrument's wave comes from SquareWave(16, 120), so two different sounds are
    // mixed.
    song.instruments = {mw::Instrument{"square"},
                        mw::Instrument{"narrow", mw::Instrument::SquareWave(16, 120)}};
    return song;
}

// The file's first `limit` bytes, or all of it when it is shorter.
std::string Slurp(const std::string& path, std::size_t limit) {
    // Reads at most `limit` bytes and shrinks the string to what gcount says came in, so bytes
    // added to the file after the count are not read.
    std::ifstream file(path, std::ios::binary);
    std::string bytes(limit, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// Samples as libsndfile reads a sound file: 16-bit values, 8-bit ones in the upper byte.
std::vector<short> FromBytes(const std::string& bytes, bool eightBit) {
    // 8-bit values are taken as unsigned around 128: byte 0x80 gives 0, 0xFF gives 32512 and 0x00
    // gives -32768.
    std::vector<short> samples;
    if (eightBit) {
        for (const char b : bytes)
            samples.push_back(static_cast<short>((static_cast<std::uint8_t>(b) - 128) * 256));
    } else {
        // 16-bit samples are copied in the machine's byte order; an odd last byte is dropped.
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    return samples;
}

// Gives an empty vector when libsndfile cannot open the file, and shrinks to the frames actually
// read.
std::vector<short> ReadSoundFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(got * info.channels));
    sf_close(file);
    return samples;
}

// The index of the first sample of the first frame that is not silent; size() when none is.
std::size_t FirstSound(const std::vector<short>& samples, int channels) {
    // Rounds down to the start of a frame: with 2 channels, a first non-zero sample at index 7
    // gives 6, so channels stay aligned.
    const auto it = std::find_if(samples.begin(), samples.end(), [](short s) { return s != 0; });
    const auto index = static_cast<std::size_t>(it - samples.begin());
    return index - index % static_cast<std::size_t>(channels);
}

// Polls every 5 ms for up to 30 seconds; at the deadline it checks once more, so a condition met
// at the last moment still counts.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each case pairs vorkalin-render's command-line options with the same settings handed to the
// sound library, so the two outputs can be compared.
struct IdentityCase {
    const char* name;
    std::vector<std::string> options; // of vorkalin-render
    int rate;                         // the same for the sound library
    int mode;
    int filter;
    unsigned volume;
    // Must agree with `mode`: 1 for the mono modes, 2 for the stereo ones.
    int channels;
    // Picks how the raw capture is decoded: one unsigned byte per sample, otherwise two.
    bool eightBit;
    // Lets gtest print a case by its name.
    friend void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }
};

class PlayerIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(PlayerIdentityTest, PlayerAndRenderToolGiveTheSameSamples) {
    const IdentityCase& c = GetParam();
    TempFolder dir;
    ASSERT_FALSE(dir.Path.empty());
    const std::string song = dir / "song.xm";
    ASSERT_TRUE(mw::SaveBytes(song, mw::WriteXm(Song())));

    std::vector<std::string> args = c.options;
    args.push_back(song);
    args.push_back(dir / "song.wav");
    const ToolRun run = RunTool(dir.Path.string(), VORKALIN_RENDER, args, 30);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<short> rendered = ReadSoundFile(dir / "song.wav");
    // Both outputs may begin with silence of different lengths, so each comparison starts at the
    // first frame with sound.
    const std::size_t renderedFrom = FirstSound(rendered, c.channels);
    ASSERT_LT(renderedFrom, rendered.size());
    const std::size_t length = rendered.size() - renderedFrom;
    // For example 5 × 44100 × 2 = 441000 samples at the default rate in stereo.
    ASSERT_GT(length, static_cast<std::size_t>(5 * c.rate * c.channels)); // seconds of sound

    // The environment is set before the library object is made, so the disk driver writes to
    // `capture` with no delay.
    const std::string capture = dir / "capture.raw";
    ::setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    OpenMptSoundLibrary library;
    const MIDASmodule module = library.MIDASloadModule(song);
    ASSERT_NE(module, 0u);
    // Rate, mode and filter are set while output is suspended, and MIDASresume then starts the
    // output with them.
    ASSERT_TRUE(library.MIDASsuspend());
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_MIXRATE, c.rate));
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, c.mode));
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, c.filter));
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, false);
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(library.MIDASsetMusicVolume(play, c.volume));
    ASSERT_TRUE(library.MIDASresume());
    // The song's end, then a second of what follows it. Silence comes out as fast as the disk
    // takes it: the waits look at the file's size only.
    auto written = [&] { return static_cast<std::size_t>(std::filesystem::file_size(capture)); };
    // One second in samples: 44100 × 2 = 88200 for the default case.
    const std::size_t after = static_cast<std::size_t>(c.rate * c.channels);
    const std::size_t sampleBytes = c.eightBit ? 1 : 2;
    MIDASplayStatus status{};
    // songLoopCount reaching 1 means the song has played through once.
    const bool ended = WaitFor(
        [&] { return library.MIDASgetPlayStatus(play, &status) && status.songLoopCount >= 1; });
    const std::size_t endedAt = written();
    const bool complete =
        ended && WaitFor([&] { return written() >= endedAt + 2 * after * sampleBytes; });
    const std::size_t total = written();
    // Closed before the asserts, so the library stops writing whatever they find.
    library.MIDASclose();
    ASSERT_TRUE(ended) << "position " << status.position << ", row " << status.row;
    ASSERT_TRUE(complete);
    // Only the `total` bytes counted before closing are read.
    const std::vector<short> played = FromBytes(Slurp(capture, total), c.eightBit);
    const std::size_t playedFrom = FirstSound(played, c.channels);
    ASSERT_LT(playedFrom, played.size());
    // There must be room for the whole render plus the second checked for silence.
    ASSERT_GE(played.size() - playedFrom, length + after);

    const auto begin = played.begin() + static_cast<std::ptrdiff_t>(playedFrom);
    const auto end = begin + static_cast<std::ptrdiff_t>(length);
    // The comparison covers `length` samples, trailing silence of the render included.
    const auto mismatch = std::mismatch(begin, end, rendered.begin() + renderedFrom);
    EXPECT_TRUE(mismatch.first == end)
        << "first difference at sample " << (mismatch.first - begin) << " of " << length << ": "
        << *mismatch.first << " played, " << *mismatch.second << " rendered";
    // The play ended with the song, as the render did.
    EXPECT_TRUE(
        std::all_of(end, end + static_cast<std::ptrdiff_t>(after), [](short s) { return s == 0; }));
}

// The name of each case is also its test name; volume 64 is full volume and the 8-bit modes set
// eightBit.
INSTANTIATE_TEST_SUITE_P(
    Formats, PlayerIdentityTest,
    testing::Values(
        IdentityCase{
            "defaults", {}, 44100, MIDAS_MODE_16BIT_STEREO, MIDAS_FILTER_NONE, 64, 2, false},
        IdentityCase{"filter_more_volume_40",
                     {"--filter", "more", "--volume", "40"},
                     44100,
                     MIDAS_MODE_16BIT_STEREO,
                     MIDAS_FILTER_MORE,
                     40,
                     2,
                     false},
        IdentityCase{"mono_11025_volume_10",
                     {"--quality", "16Bit Mono", "--rate", "11025", "--volume", "10"},
                     11025,
                     MIDAS_MODE_16BIT_MONO,
                     MIDAS_FILTER_NONE,
                     10,
                     1,
                     false},
        IdentityCase{"eight_bit_stereo_33075_filter_less",
                     {"--quality", "8Bit Stereo", "--rate", "33075", "--filter", "less"},
                     33075,
                     MIDAS_MODE_8BIT_STEREO,
                     MIDAS_FILTER_LESS,
                     64,
                     2,
                     true},
        IdentityCase{"eight_bit_mono_8000_volume_63",
                     {"--quality", "8Bit Mono", "--rate", "8000", "--volume", "63"},
                     8000,
                     MIDAS_MODE_8BIT_MONO,
                     MIDAS_FILTER_NONE,
                     63,
                     1,
                     true}),
    [](const testing::TestParamInfo<IdentityCase>& row) { return std::string(row.param.name); });

} // namespace
