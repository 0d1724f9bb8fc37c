// The render path delivers libopenmpt's sound in the output format and stops at the song's end.

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "sound/render_path.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Both render-path tests need the module to end rather than loop: with play.at_end set to stop and
// no repeats, reads give fewer frames at the song's end and then none.
std::unique_ptr<openmpt::module> Open(const std::vector<std::uint8_t>& bytes, std::ostream& log) {
    auto module = std::make_unique<openmpt::module>(
        bytes, log, std::map<std::string, std::string>{{"play.at_end", "stop"}});
    module->set_repeat_count(0);
    return module;
}

// At full volume without a filter the 16-bit output is libopenmpt's own 16-bit output, give or
// take its dither: same scale, same channel order, same byte order.
TEST(RenderPathTest, SixteenBitMatchesLibopenmpt) {
    std::ostream quiet(nullptr);
    ModuleSpec song;
    song.channels = 2; // channel 0 left, channel 1 right
    song.patterns[0].cells.push_back(Cell{0, 1, module_writer::kMiddleC + 7, 1});
    const auto bytes = module_writer::WriteXm(song);
    constexpr std::size_t kFrames = 3000;
    // Mono output is compared against libopenmpt's mono read, stereo against its interleaved
    // stereo read.
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // Two separate modules, because rendering advances a module: each side must start at the
        // song's beginning.
        auto ours = Open(bytes, quiet);
        auto theirs = Open(bytes, quiet);
        RenderPath path(OutputFormat{44100, channels, false, 0, 64});
        std::vector<std::uint8_t> out(kFrames * path.Format().BytesPerFrame());
        ASSERT_EQ(path.Render(*ours, kFrames, out.data()), kFrames);
        std::vector<std::int16_t> expected(kFrames * static_cast<std::size_t>(channels));
        const std::size_t got =
            channels == 2 ? theirs->read_interleaved_stereo(44100, kFrames, expected.data())
                          : theirs->read(44100, kFrames, expected.data());
        ASSERT_EQ(got, kFrames);
        std::vector<std::int16_t> actual(expected.size());
        // Copying the bytes straight into 16-bit samples holds only if the path writes native byte
        // order, which is part of what is checked.
        std::memcpy(actual.data(), out.data(), out.size());
        int loudest = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A difference of up to 3 leaves room for dither.
            ASSERT_NEAR(actual[i], expected[i], 3) << "sample " << i;
            loudest = std::max(loudest, std::abs(int{expected[i]}));
        }
        // Rules out a pass on silence: the note must sound loud in libopenmpt's own output.
        EXPECT_GT(loudest, 3000);
    }
}

TEST(RenderPathTest, StopsAtTheSongEndAndLeavesTheRestAlone) {
    std::ostream quiet(nullptr);
    auto module = Open(module_writer::WriteMod(ModuleSpec{}), quiet);
    // 0.48 s at 8000 Hz is 3840 frames.
    const std::size_t songFrames = 8000 * 48 / 100; // 0.48 s
    // The buffer below is sized in bytes and handed over as a frame count, so this format takes
    // one byte per frame.
    RenderPath path(OutputFormat{8000, 1, true, 2, 32});
    // Every byte starts as 0x11, so a byte written past the song's end would show.
    std::vector<std::uint8_t> out(songFrames + 500, 0x11);
    EXPECT_EQ(path.Render(*module, out.size(), out.data()), songFrames);
    EXPECT_EQ(out[songFrames], 0x11);
    EXPECT_EQ(out.back(), 0x11);
    // Once the song has ended, the path renders nothing more.
    EXPECT_EQ(path.Render(*module, 100, out.data()), 0u);
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// One pattern of 4 rows at speed 31, tempo 32: 4 * 31 ticks of 2.5 / 32 s, 9.6875 s.
ModuleSpec SlowSong() {
    ModuleSpec song;
    song.speed = 31;
    song.tempo = 32;
    return song;
}

struct DurationCase {
    const char* name;
    Format format;
    ModuleSpec song;
    double seconds;
    friend void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.name; }
};

class MeasureDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(MeasureDurationTest, SecondsUntilTheFirstLoop) {
    const auto duration =
        MeasureDurationSeconds(Bytes(module_writer::Write(GetParam().format, GetParam().song)));
    ASSERT_TRUE(duration);
    EXPECT_NEAR(duration->seconds, GetParam().seconds, 0.001);
    EXPECT_FALSE(duration->reachedCeiling);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, MeasureDurationTest,
    testing::Values(DurationCase{"mod_default", Format::Mod, ModuleSpec{}, 0.48},
                    DurationCase{"s3m_three_orders", Format::S3m, ThreeOrderSong(), 0.6},
                    DurationCase{"xm_jump_back", Format::Xm, ThreeOrderSong(true), 0.54},
                    DurationCase{"xm_slow", Format::Xm, SlowSong(), 9.6875}),
    [](const testing::TestParamInfo<DurationCase>& row) { return row.param.name; });

TEST(MeasureDurationTest, NotAModuleHasNoDuration) {
    // Arbitrary bytes and an empty input load as no module.
    EXPECT_FALSE(MeasureDurationSeconds(std::string(3000, '\x55')));
    EXPECT_FALSE(MeasureDurationSeconds({}));
    // The second argument is the sample rate; at 0 even a valid module gives no duration.
    EXPECT_FALSE(MeasureDurationSeconds(Bytes(module_writer::WriteXm(ModuleSpec{})), 0));
}

// Rendering stops at the ceiling, and only a song still playing there reached it. At 8000 Hz
// a tick of the slow song is 625 frames, so its end falls on a frame: 77500.
TEST(MeasureDurationTest, StopsAtTheCeiling) {
    struct Case {
        double ceiling;
        double seconds;
        bool reached;
    };
    const std::string song = Bytes(module_writer::WriteXm(SlowSong()));
    // A ceiling before the end gives the ceiling itself and counts as reached, 0 included; a
    // ceiling at or after 9.6875 s gives the song's length unreached, since the song stops at
    // frame 77500 first.
    for (const Case& c :
         {Case{5.0, 5.0, true}, Case{9.6, 9.6, true}, Case{0.0, 0.0, true},
          Case{9.6875, 9.6875, false}, Case{20.0, 9.6875, false}, Case{1e12, 9.6875, false}}) {
        SCOPED_TRACE(c.ceiling);
        const auto duration = MeasureDurationSeconds(song, 8000, c.ceiling);
        ASSERT_TRUE(duration);
        // Exact equality holds because each expected value is a whole number of frames at 8000 Hz,
        // such as 9.6 s at 76800.
        EXPECT_DOUBLE_EQ(duration->seconds, c.seconds);
        EXPECT_EQ(duration->reachedCeiling, c.reached);
    }
}

TEST(MeasureDurationTest, CeilingFollowsTheEstimateWithinBounds) {
    struct Case {
        double estimate;
        double ceiling;
    };
    // The cases fit one and a half times the estimate plus 60 s, rounded up, held between 600 and
    // 14400: 400 gives 660, 1000.2 gives 1560.3 and so 1561, 9560 gives exactly 14400. Negative,
    // NaN and infinite estimates give the 600 floor.
    for (const Case& c :
         {Case{0.0, 600.0}, Case{360.0, 600.0}, Case{400.0, 660.0}, Case{1000.2, 1561.0},
          Case{9560.0, 14400.0}, Case{1e9, 14400.0}, Case{-5.0, 600.0}, Case{std::nan(""), 600.0},
          Case{std::numeric_limits<double>::infinity(), 600.0}}) {
        SCOPED_TRACE(c.estimate);
        EXPECT_EQ(DurationCeilingSeconds(c.estimate), c.ceiling);
    }
}

} // namespace
