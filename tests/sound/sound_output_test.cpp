// The sound that comes out, captured with SDL's disk driver (SDL_AUDIODRIVER=disk): its format
// follows the options, volume 0 is silence, the filter takes away high frequencies, and a play
// whose render fails falls silent.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/lp_midas_player.h"
#include "engine/output_options.h"
#include "sound/openmpt_sound_library.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// The default test module plays a square wave of 32 samples at 8363 Hz.
constexpr double kToneHz = 8363.0 / 32.0;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file's first `limit` bytes, or all of it when it is shorter.
std::vector<std::uint8_t> ReadFile(const std::string& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(limit);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// Sends the device's output to a new file from the next time it opens, written without delay.
void CaptureTo(const std::string& path) {
    ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
}

// Waits until the play has rendered as far as `done` says. SDL writes silence while the device
// is paused, so the file's size says nothing of how much of the song it holds; the position
// does, as the library publishes it after rendering each buffer.
void WaitForPlay(SoundLibrary& library, MIDASmodulePlayHandle play,
                 const std::function<bool(const MIDASplayStatus&)>& done) {
    MIDASplayStatus status{};
    ASSERT_TRUE(WaitFor([&] { return library.MIDASgetPlayStatus(play, &status) && done(status); },
                        std::chrono::seconds(20)))
        << "position " << status.position << ", row " << status.row << ", loops "
        << status.songLoopCount;
}

struct Output {
    int rate;
    int mode;
    int channels;
    bool eightBit;
    std::size_t BytesPerSecond() const {
        return static_cast<std::size_t>(rate * channels * (eightBit ? 1 : 2));
    }
    friend void PrintTo(const Output& o, std::ostream* out) {
        *out << o.rate << " Hz, " << (o.eightBit ? 8 : 16) << " bit, " << o.channels << " ch";
    }
};

// The captured bytes read as the given format, channels mixed, scaled to -1..1.
std::vector<double> Decode(const std::vector<std::uint8_t>& bytes, const Output& output) {
    const std::size_t sampleBytes = output.eightBit ? 1 : 2;
    const std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(output.channels);
    std::vector<double> mixed;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        double sum = 0;
        for (int c = 0; c < output.channels; ++c) {
            const std::uint8_t* p = bytes.data() + at + static_cast<std::size_t>(c) * sampleBytes;
            if (output.eightBit) {
                sum += (p[0] - 128) / 128.0;
            } else {
                std::int16_t s;
                std::memcpy(&s, p, 2);
                sum += s / 32768.0;
            }
        }
        mixed.push_back(sum);
    }
    return mixed;
}

// The signal without the silence before and after it: SDL writes silence while the device is
// paused, which it is for a moment after opening and while the library is suspended.
std::vector<double> Trimmed(const std::vector<double>& signal) {
    auto sound = [](double x) { return x != 0.0; };
    const auto first = std::find_if(signal.begin(), signal.end(), sound);
    const auto last = std::find_if(signal.rbegin(), signal.rend(), sound).base();
    return first < last ? std::vector<double>(first, last) : std::vector<double>{};
}

// Rising passes through zero, with a hysteresis of a tenth of the peak, per second of sound.
double ToneHz(const std::vector<double>& untrimmed, int rate) {
    const std::vector<double> signal = Trimmed(untrimmed);
    if (signal.empty())
        return 0;
    double peak = 0;
    for (double x : signal)
        peak = std::max(peak, std::abs(x));
    const double h = peak / 10;
    int rises = 0;
    bool high = false;
    for (double x : signal) {
        if (!high && x > h) {
            high = true;
            ++rises;
        } else if (high && x < -h) {
            high = false;
        }
    }
    return rises * static_cast<double>(rate) / static_cast<double>(signal.size());
}

class OutputFormatTest : public testing::TestWithParam<Output> {};

// The device first plays in the default format; after suspend, new options and resume it plays
// in exactly the requested one.
TEST_P(OutputFormatTest, CapturedAudioHasTheRequestedFormat) {
    const Output& want = GetParam();
    TempDir dir;
    OpenMptSoundLibrary library;
    const MIDASmodule module = library.MIDASloadModule(dir.Save("tone", Format::Mod, {}));
    ASSERT_NE(module, 0u);
    const std::string before = dir.File("before.raw");
    CaptureTo(before);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    ASSERT_NE(play, 0u);
    WaitForPlay(library, play, [](const MIDASplayStatus& s) { return s.row >= 2; });

    ASSERT_TRUE(library.MIDASsuspend());
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_MIXRATE, want.rate));
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, want.mode));
    ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, MIDAS_FILTER_NONE));
    const std::string after = dir.File("after.raw");
    CaptureTo(after);
    MIDASplayStatus status{};
    ASSERT_TRUE(library.MIDASgetPlayStatus(play, &status));
    const std::uint32_t loops = status.songLoopCount;
    ASSERT_TRUE(library.MIDASresume());
    // Two more ends of the 0.48 s song: about a second of sound in the new format.
    WaitForPlay(library, play,
                [&](const MIDASplayStatus& s) { return s.songLoopCount >= loops + 2; });
    ASSERT_TRUE(library.MIDASclose());

    const Output defaults{44100, MIDAS_MODE_16BIT_STEREO, 2, false};
    EXPECT_NEAR(ToneHz(Decode(ReadFile(before), defaults), 44100), kToneHz, kToneHz * 0.05);

    const std::vector<std::uint8_t> bytes = ReadFile(after);
    const std::vector<double> signal = Decode(bytes, want);
    // libopenmpt plays out the tick under way when the rate changed with the old rate's steps:
    // the pitch is right from the next tick on, at most 0.2 s later.
    const std::vector<double> sound = Trimmed(signal);
    ASSERT_GT(sound.size(), static_cast<std::size_t>(want.rate) / 2);
    EXPECT_NEAR(ToneHz({sound.begin() + want.rate / 5, sound.end()}, want.rate), kToneHz,
                kToneHz * 0.05);
    double peak = 0;
    double sum = 0;
    for (double x : signal) {
        peak = std::max(peak, std::abs(x));
        sum += x;
    }
    EXPECT_GT(peak, 0.2);
    EXPECT_LT(std::abs(sum / static_cast<double>(signal.size())), 0.05); // centred
    if (want.eightBit) {
        // Unsigned: the wave lies around 0x80. Signed bytes would sit near 0x00 and 0xFF.
        const auto near = std::count_if(bytes.begin(), bytes.end(),
                                        [](std::uint8_t b) { return b >= 0x40 && b <= 0xC0; });
        EXPECT_GT(static_cast<double>(near), 0.99 * static_cast<double>(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputFormatTest,
                         testing::Values(Output{22050, MIDAS_MODE_16BIT_STEREO, 2, false},
                                         Output{44100, MIDAS_MODE_16BIT_MONO, 1, false},
                                         Output{11025, MIDAS_MODE_8BIT_STEREO, 2, true},
                                         Output{8000, MIDAS_MODE_8BIT_MONO, 1, true}),
                         [](const testing::TestParamInfo<Output>& row) {
                             return std::to_string(row.param.rate) +
                                    (row.param.eightBit ? "_8bit" : "_16bit") +
                                    (row.param.channels == 2 ? "_stereo" : "_mono");
                         });

// Captures the module played from its start with the given options until its song has ended
// `loops` times.
std::vector<std::uint8_t> CaptureFromStart(const TempDir& dir, const ModuleSpec& song,
                                           const Output& output, int filter, unsigned volume,
                                           std::uint32_t loops) {
    OpenMptSoundLibrary library;
    const MIDASmodule module = library.MIDASloadModule(dir.Save("song", Format::Mod, song));
    EXPECT_NE(module, 0u);
    EXPECT_TRUE(library.MIDASsuspend());
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    EXPECT_NE(play, 0u);
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_MIXRATE, output.rate));
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, output.mode));
    EXPECT_TRUE(library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, filter));
    EXPECT_TRUE(library.MIDASsetMusicVolume(play, volume));
    const std::string path = dir.File("capture.raw");
    CaptureTo(path);
    EXPECT_TRUE(library.MIDASresume());
    WaitForPlay(library, play, [&](const MIDASplayStatus& s) { return s.songLoopCount >= loops; });
    library.MIDASclose();
    return ReadFile(path);
}

TEST(SoundOutputTest, VolumeZeroIsSilence) {
    TempDir dir;
    for (const Output& output : {Output{44100, MIDAS_MODE_16BIT_STEREO, 2, false},
                                 Output{8000, MIDAS_MODE_8BIT_MONO, 1, true}}) {
        SCOPED_TRACE(output.mode);
        const auto silent = CaptureFromStart(dir, {}, output, MIDAS_FILTER_LESS, 0, 1);
        ASSERT_FALSE(silent.empty());
        const std::uint8_t zero = output.eightBit ? 0x80 : 0x00;
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [&](auto b) { return b == zero; }));
        // Half volume is neither silent nor as loud as full volume.
        const auto half =
            Decode(CaptureFromStart(dir, {}, output, MIDAS_FILTER_NONE, 32, 1), output);
        const auto full =
            Decode(CaptureFromStart(dir, {}, output, MIDAS_FILTER_NONE, 64, 1), output);
        auto peak = [](const std::vector<double>& s) {
            double p = 0;
            for (double x : s)
                p = std::max(p, std::abs(x));
            return p;
        };
        EXPECT_NEAR(peak(half), peak(full) / 2, peak(full) * 0.05);
    }
}

// The player starts each title, then sets the listener's volume: no buffer in between may be
// heard at full volume, neither for the session's first title nor for the ones that follow.
// Short songs that follow one another give a few hundred starts, so the audio thread gets every
// chance to render a buffer between a start and its volume.
TEST(SoundOutputTest, ANewTitleNeverStartsLouderThanTheVolume) {
    TempDir dir;
    const std::string path = dir.File("titles.raw");
    CaptureTo(path);
    OpenMptSoundLibrary library;
    int starts = 0;
    {
        lpMIDASPlayer player(library);
        for (int i = 0; i < 4; ++i)
            player.AddEntry(dir.Save("t" + std::to_string(i), Format::Mod, {}), "");
        player.SetAutoDirection(adNext);
        player.SetWrapMode(wmWrap);
        player.SetVolume(0);
        player.PlayAt(0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (starts < 300 && std::chrono::steady_clock::now() < deadline) {
            player.Poll();
            if (player.TakeTitleChanged())
                ++starts;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    library.MIDASclose();
    EXPECT_GE(starts, 100);
    std::ifstream capture(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::size_t loud = 0;
    while (capture.read(block.data(), static_cast<std::streamsize>(block.size())) ||
           capture.gcount() > 0) {
        const auto end = block.begin() + capture.gcount();
        loud += static_cast<std::size_t>(
            std::count_if(block.begin(), end, [](char b) { return b != 0; }));
    }
    EXPECT_EQ(loud, 0u) << "bytes of sound at volume 0";
}

// The Options sheet's OK while a song plays goes through the engine: pause, the new options,
// resume. The new format is heard at once, and the song goes on from where it was.
TEST(SoundOutputTest, NewOptionsWhilePlayingAreHeardAtOnceAndTheSongGoesOn) {
    TempDir dir;
    ModuleSpec song = ThreeOrderSong();
    song.speed = 12; // rows of 0.24 s: three entries last about 2.4 s
    const std::string path = dir.Save("song", Format::Mod, song);
    const std::string before = dir.File("before.raw");
    CaptureTo(before);
    ::unsetenv("SDL_DISKAUDIODELAY"); // sound at the speed it is heard, so positions mean time
    OpenMptSoundLibrary library;
    lpMIDASPlayer player(library);
    player.AddEntry(path, "");
    // The settings' defaults, as at start-up: 44100 Hz, 16-bit stereo, "none", full volume.
    ApplyOutputOptions(player, OutputOptions{0, 0, 1, 64});
    player.PlayAt(0);
    ASSERT_TRUE(WaitFor(
        [&] {
            player.Poll();
            return player.GetPosition() >= 1;
        },
        std::chrono::seconds(20)));
    const int position = player.GetPosition();

    const std::string after = dir.File("after.raw");
    CaptureTo(after);
    ::unsetenv("SDL_DISKAUDIODELAY");
    ApplyOutputOptions(player, OutputOptions{4, 3, 1, 64}); // 8000 Hz, 8-bit mono, no filter
    player.Poll();
    EXPECT_TRUE(player.HasState(psPlaying));
    EXPECT_GE(player.GetPosition(), position); // not back at the song's start
    // A quarter of a second in the new format.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(after).size() >= 2000; }, std::chrono::seconds(20)));
    player.Stop();
    library.MIDASclose();

    const Output small{8000, MIDAS_MODE_8BIT_MONO, 1, true};
    const std::vector<std::uint8_t> bytes = ReadFile(after);
    const std::vector<double> sound = Trimmed(Decode(bytes, small));
    ASSERT_FALSE(sound.empty());
    // Unsigned 8-bit around 0x80: signed 16-bit bytes would spread over the whole range.
    const auto near = std::count_if(bytes.begin(), bytes.end(),
                                    [](std::uint8_t b) { return b >= 0x40 && b <= 0xC0; });
    EXPECT_GT(static_cast<double>(near), 0.99 * static_cast<double>(bytes.size()));
    EXPECT_FALSE(ReadFile(before).empty());
}

// Share of the signal's energy in its first difference: the more high frequencies, the more.
double HighFrequencyShare(const std::vector<double>& signal) {
    double energy = 0;
    double difference = 0;
    for (std::size_t i = 1; i < signal.size(); ++i) {
        energy += signal[i] * signal[i];
        difference += (signal[i] - signal[i - 1]) * (signal[i] - signal[i - 1]);
    }
    return energy > 0 ? difference / energy : 0;
}

// A module that plays noise almost two octaves up: sound up to the top of the output's range.
ModuleSpec NoiseSong() {
    ModuleSpec song;
    song.patterns[0].cells[0].note = module_writer::kMiddleC + 23; // the top note of a .mod
    std::uint32_t seed = 12345;
    song.instruments[0].data.resize(4096);
    for (auto& sample : song.instruments[0].data) {
        seed = seed * 1103515245 + 12345;
        sample = static_cast<std::int8_t>((seed >> 16) % 200 - 100);
    }
    return song;
}

TEST(SoundOutputTest, FilterTakesAwayHighFrequencies) {
    TempDir dir;
    const Output output{44100, MIDAS_MODE_16BIT_MONO, 1, false};
    double share[3];
    for (int filter : {MIDAS_FILTER_NONE, MIDAS_FILTER_LESS, MIDAS_FILTER_MORE}) {
        share[filter] = HighFrequencyShare(
            Trimmed(Decode(CaptureFromStart(dir, NoiseSong(), output, filter, 64, 2), output)));
    }
    EXPECT_GT(share[MIDAS_FILTER_NONE], 0);
    EXPECT_LT(share[MIDAS_FILTER_LESS], 0.8 * share[MIDAS_FILTER_NONE]);
    EXPECT_LT(share[MIDAS_FILTER_MORE], 0.8 * share[MIDAS_FILTER_LESS]);
}

class RenderFailureOutputTest : public testing::TestWithParam<RenderFailure> {};

// A render that throws in the audio callback ends that play: the device plays silence from that
// buffer on, the program goes on, and the next play is heard.
TEST_P(RenderFailureOutputTest, EndsThePlayInSilenceAndTheLibraryGoesOn) {
    TempDir dir;
    const std::string path = dir.File("capture.raw");
    CaptureTo(path);
    std::atomic<int> renders{0};
    // The third buffer of the first play fails.
    OpenMptSoundLibrary library([&] {
        if (++renders == 3)
            GetParam().raise();
    });
    const MIDASmodule module = library.MIDASloadModule(dir.Save("tone", Format::Mod, {}));
    ASSERT_NE(module, 0u);
    ASSERT_TRUE(library.MIDASsuspend());
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(library.MIDASsetMusicVolume(play, 64));
    ASSERT_TRUE(library.MIDASresume());
    // Silence comes out as fast as the disk takes it: the waits look at the file's size only.
    auto written = [&] { return static_cast<std::size_t>(std::filesystem::file_size(path)); };
    ASSERT_TRUE(WaitFor([&] { return renders.load() >= 3; }, std::chrono::seconds(20)));
    // A second of sound after the failure: a play that went on would fill it with its tone.
    const std::size_t failedAt = written();
    ASSERT_TRUE(
        WaitFor([&] { return written() >= failedAt + 4 * 44100; }, std::chrono::seconds(20)));
    MIDASplayStatus status{};
    EXPECT_TRUE(library.MIDASgetPlayStatus(play, &status));
    EXPECT_EQ(status.songLoopCount, 0u);
    const std::size_t firstPlayBytes = written();

    const MIDASmodulePlayHandle next = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    ASSERT_NE(next, 0u);
    WaitForPlay(library, next, [](const MIDASplayStatus& s) { return s.songLoopCount >= 1; });
    const std::size_t nextPlayBytes = written();
    library.MIDASclose();

    const Output output{44100, MIDAS_MODE_16BIT_STEREO, 2, false};
    std::vector<std::uint8_t> bytes = ReadFile(path, nextPlayBytes);
    ASSERT_GT(bytes.size(), firstPlayBytes);
    const std::vector<double> next_sound = Trimmed(
        Decode({bytes.begin() + static_cast<std::ptrdiff_t>(firstPlayBytes), bytes.end()}, output));
    EXPECT_GT(next_sound.size(), 44100u / 4) << "the next play is heard";
    bytes.resize(firstPlayBytes);
    // Two buffers of the tone, then silence.
    const std::vector<double> sound = Trimmed(Decode(bytes, output));
    EXPECT_GT(sound.size(), 0u);
    EXPECT_LT(sound.size(), 44100u / 4);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, RenderFailureOutputTest, testing::ValuesIn(kRenderFailures),
                         RenderFailureName);

} // namespace
