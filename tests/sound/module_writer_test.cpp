// The test module writers make files that libopenmpt loads with the numbers they were given.

#include <ostream>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "sound_test_support.h"

namespace {

using namespace sound_test;

// What libopenmpt reports about a written file, gathered so each test compares the spec's numbers
// against one loader's view.
struct Loaded {
    int orders, patterns, channels, samples;
    double seconds;
    std::vector<std::string> sampleNames;
};

Loaded Load(Format format, const ModuleSpec& song) {
    // An ostream with no buffer discards whatever libopenmpt logs while loading.
    std::ostream quiet(nullptr);
    openmpt::module module(module_writer::Write(format, song), quiet);
    return {module.get_num_orders(),  module.get_num_patterns(),     module.get_num_channels(),
            module.get_num_samples(), module.get_duration_seconds(), module.get_sample_names()};
}

class ModuleWriterTest : public testing::TestWithParam<Format> {};

TEST_P(ModuleWriterTest, DefaultSpecIsAShortPlayingModule) {
    const Loaded loaded = Load(GetParam(), ModuleSpec{});
    EXPECT_EQ(loaded.orders, 1);
    EXPECT_EQ(loaded.patterns, 1);
    EXPECT_EQ(loaded.channels, 4);
    // A MOD file has 31 sample slots whatever the spec holds, so libopenmpt counts all 31; S3M and
    // XM count only the instruments written.
    EXPECT_EQ(loaded.samples, GetParam() == Format::Mod ? 31 : 1);
    EXPECT_NEAR(loaded.seconds, 0.48, 0.001); // 4 rows of 6 ticks at 125 BPM
    EXPECT_EQ(loaded.sampleNames.at(0), "square");
}

TEST_P(ModuleWriterTest, SpecNumbersAndTimingArriveInTheFile) {
    ModuleSpec song = ThreeOrderSong();
    song.channels = 6;
    song.tempo = 250;                   // halves every tick
    song.patterns.push_back(Pattern{}); // stored, never played
    song.instruments.push_back(Instrument{"second", Instrument::SquareWave(16)});
    const Loaded loaded = Load(GetParam(), song);
    EXPECT_EQ(loaded.orders, 3);
    // The three patterns that ThreeOrderSong brings, plus the unplayed one pushed above.
    EXPECT_EQ(loaded.patterns, 4);
    EXPECT_EQ(loaded.channels, 6);
    EXPECT_EQ(loaded.samples, GetParam() == Format::Mod ? 31 : 2);
    // Twice the tempo halves the 0.6 s that the three orders take at the default tempo.
    EXPECT_NEAR(loaded.seconds, 0.3, 0.001);
    EXPECT_EQ(loaded.sampleNames.at(1), "second");
}

TEST_P(ModuleWriterTest, JumpBackEndsTheSong) {
    // The jump back ends the song at 0.54 s, before the 0.6 s that the three orders take without
    // it.
    EXPECT_NEAR(Load(GetParam(), ThreeOrderSong(true)).seconds, 0.54, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Formats, ModuleWriterTest, testing::ValuesIn(kFormats), FormatName);

} // namespace
