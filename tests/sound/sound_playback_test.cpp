// Playback in real time on SDL's dummy driver: positions move, songs loop, jumps land.

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "sound/openmpt_sound_library.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

MIDASplayStatus StatusOf(SoundLibrary& library, MIDASmodulePlayHandle play) {
    MIDASplayStatus status{};
    EXPECT_TRUE(library.MIDASgetPlayStatus(play, &status));
    return status;
}

struct LoopCase {
    Format format;
    bool jumpBack;
    friend void PrintTo(const LoopCase& c, std::ostream* out) {
        *out << module_writer::Extension(c.format) << (c.jumpBack ? ", jumps back" : ", ends");
    }
};

class SongLoopTest : public testing::TestWithParam<LoopCase> {};

// The position walks through the arrangement; at the song's end (the last entry played out, or
// a jump back to an entry already played) the loop count turns non-zero and play goes on from
// the restart position.
TEST_P(SongLoopTest, PositionAdvancesThenTheSongLoops) {
    TempDir dir;
    OpenMptSoundLibrary library;
    ASSERT_TRUE(library.MIDASstartup());
    ASSERT_TRUE(library.MIDASinit());
    ASSERT_TRUE(library.MIDASstartBackgroundPlay(50));
    ModuleSpec song = ThreeOrderSong(GetParam().jumpBack);
    song.speed = 6; // every position lasts long enough to be seen at least once: 120 ms or more
    const MIDASmodule module = library.MIDASloadModule(dir.Save("song", GetParam().format, song));
    ASSERT_NE(module, 0u);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 2, 0, true);
    ASSERT_NE(play, 0u);
    EXPECT_EQ(StatusOf(library, play).songLoopCount, 0u);

    std::set<std::uint32_t> positions;
    MIDASplayStatus status{};
    ASSERT_TRUE(WaitFor([&] {
        status = StatusOf(library, play);
        if (status.songLoopCount == 0)
            positions.insert(status.position);
        return status.songLoopCount != 0;
    }));
    EXPECT_EQ(positions, (std::set<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(status.songLoopCount, 1u);
    EXPECT_LE(status.position, 1u); // restarted at 0, may have moved on by a tick or two

    ASSERT_TRUE(WaitFor([&] { return StatusOf(library, play).songLoopCount >= 2; }));
    EXPECT_TRUE(library.MIDASstopModule(play));
    EXPECT_FALSE(library.MIDASgetPlayStatus(play, &status));
}

INSTANTIATE_TEST_SUITE_P(Songs, SongLoopTest,
                         testing::Values(LoopCase{Format::Mod, false}, LoopCase{Format::S3m, false},
                                         LoopCase{Format::Xm, false}, LoopCase{Format::Mod, true},
                                         LoopCase{Format::S3m, true}, LoopCase{Format::Xm, true}),
                         [](const testing::TestParamInfo<LoopCase>& row) {
                             return std::string(module_writer::Extension(row.param.format)) +
                                    (row.param.jumpBack ? "_jump_back" : "_ends");
                         });

// A song of long patterns (64 rows at speed 6: 1.5 s each) so that a position holds for a while.
ModuleSpec LongSong() {
    ModuleSpec song;
    song.orders = {0, 1, 2, 3};
    song.patterns = {Pattern{64, {Cell{0, 0, module_writer::kMiddleC, 1}}}, Pattern{64, {}},
                     Pattern{64, {}}, Pattern{64, {}}};
    return song;
}

TEST(PlaybackTest, PlayStartsAtTheGivenPositionAndSetPositionJumps) {
    TempDir dir;
    OpenMptSoundLibrary library;
    const MIDASmodule module = library.MIDASloadModule(dir.Save("long", Format::Xm, LongSong()));
    ASSERT_NE(module, 0u);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 2, 3, 0, true);
    ASSERT_NE(play, 0u);
    MIDASplayStatus status = StatusOf(library, play);
    EXPECT_EQ(status.position, 2u);
    EXPECT_EQ(status.pattern, 2u);
    EXPECT_EQ(status.row, 0u);

    ASSERT_TRUE(WaitFor([&] { return StatusOf(library, play).row >= 2; }));
    EXPECT_EQ(StatusOf(library, play).position, 2u);

    ASSERT_TRUE(library.MIDASsetPosition(play, 1));
    status = StatusOf(library, play);
    EXPECT_EQ(status.position, 1u);
    EXPECT_EQ(status.pattern, 1u);
    EXPECT_LE(status.row, 1u);
    ASSERT_TRUE(WaitFor([&] { return StatusOf(library, play).row >= 2; }));
    EXPECT_EQ(StatusOf(library, play).position, 1u);

    EXPECT_FALSE(library.MIDASsetPosition(play, 4));
    EXPECT_FALSE(library.MIDASsetPosition(play, -1));
    EXPECT_FALSE(library.MIDASsetPosition(play + 1, 0));
    EXPECT_EQ(StatusOf(library, play).position, 1u);
    EXPECT_EQ(StatusOf(library, play).songLoopCount, 0u);

    EXPECT_EQ(library.MIDASplayModuleSection(module, 4, 3, 0, true), 0u); // past the end
}

// The play tells where it is in seconds and how long the song lasts; a seek by time lands on the
// start of the arrangement entry that holds that time. Every entry of LongSong lasts 64 rows of
// 6 ticks at 125 BPM: 7.68 s, 30.72 s in all.
TEST(PlaybackTest, PlayTimeAndSeekByTime) {
    for (const Format format : {Format::Mod, Format::S3m, Format::Xm}) {
        SCOPED_TRACE(module_writer::Extension(format));
        TempDir dir;
        OpenMptSoundLibrary library;
        const MIDASmodule module = library.MIDASloadModule(dir.Save("long", format, LongSong()));
        ASSERT_NE(module, 0u);
        const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 2, 3, 0, true);
        ASSERT_NE(play, 0u);
        double position = -1;
        double length = -1;
        ASSERT_TRUE(library.GetPlayTime(play, &position, &length));
        EXPECT_NEAR(length, 30.72, 0.01);
        EXPECT_NEAR(position, 15.36, 0.01);

        EXPECT_EQ(library.SeekToEntryAt(play, 10.0), 1);
        EXPECT_EQ(StatusOf(library, play).position, 1u);
        ASSERT_TRUE(library.GetPlayTime(play, &position, &length));
        EXPECT_NEAR(position, 7.68, 0.13); // the start of entry 1, or a row after it
        ASSERT_TRUE(WaitFor([&] { return StatusOf(library, play).row >= 2; }));
        ASSERT_TRUE(library.GetPlayTime(play, &position, &length));
        EXPECT_GT(position, 7.9);
        EXPECT_EQ(library.SeekToEntryAt(play, 30.0), 3);
        EXPECT_EQ(StatusOf(library, play).position, 3u);

        for (const double outside : {-1.0, 30.8, 1e9})
            EXPECT_EQ(library.SeekToEntryAt(play, outside), -1) << outside;
        EXPECT_EQ(library.SeekToEntryAt(play + 1, 1.0), -1);
        EXPECT_FALSE(library.GetPlayTime(play + 1, &position, &length));
        EXPECT_EQ(StatusOf(library, play).position, 3u);
        ASSERT_TRUE(library.MIDASstopModule(play));
        EXPECT_FALSE(library.GetPlayTime(play, &position, &length));
    }
}

// A second play replaces the first, whose handle then answers nothing.
TEST(PlaybackTest, NewPlayEndsThePreviousOne) {
    TempDir dir;
    OpenMptSoundLibrary library;
    const MIDASmodule module = library.MIDASloadModule(dir.Save("long", Format::Mod, LongSong()));
    const MIDASmodulePlayHandle first = library.MIDASplayModuleSection(module, 1, 3, 0, true);
    const MIDASmodulePlayHandle second = library.MIDASplayModuleSection(module, 3, 3, 0, true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    MIDASplayStatus status;
    EXPECT_FALSE(library.MIDASgetPlayStatus(first, &status));
    EXPECT_FALSE(library.MIDASsetMusicVolume(first, 10));
    EXPECT_FALSE(library.MIDASstopModule(first));
    EXPECT_TRUE(library.MIDASsetMusicVolume(second, 10));
    EXPECT_EQ(StatusOf(library, second).position, 3u);
}

// Suspended output holds the song where it is; resume lets it go on.
TEST(PlaybackTest, SuspendHoldsThePosition) {
    TempDir dir;
    OpenMptSoundLibrary library;
    const MIDASmodule module =
        library.MIDASloadModule(dir.Save("song", Format::S3m, ThreeOrderSong()));
    ASSERT_TRUE(library.MIDASsuspend());
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 2, 0, true);
    ASSERT_NE(play, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MIDASplayStatus status = StatusOf(library, play);
    EXPECT_EQ(status.position, 0u);
    EXPECT_EQ(status.row, 0u);
    ASSERT_TRUE(library.MIDASresume());
    EXPECT_TRUE(WaitFor([&] { return StatusOf(library, play).position > 0; }));
}

} // namespace

// A song that renders nothing (its only arrangement entry is a skip marker) counts one loop and
// then stays silent instead of restarting without end.
TEST(PlaybackTest, EmptySongCountsALoopAndStops) {
    TempDir dir;
    OpenMptSoundLibrary library;
    ModuleSpec song;
    song.orders = {254}; // "+++"
    const MIDASmodule module = library.MIDASloadModule(dir.Save("empty", Format::S3m, song));
    ASSERT_NE(module, 0u);
    const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 0, 0, true);
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(WaitFor([&] { return StatusOf(library, play).songLoopCount != 0; }));
    const std::uint32_t loops = StatusOf(library, play).songLoopCount;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(StatusOf(library, play).songLoopCount, loops);
    EXPECT_TRUE(library.MIDASstopModule(play));
}

// Without a usable driver the library falls back to the dummy driver, says so once, and plays.
TEST(PlaybackTest, FallsBackToTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TempDir dir;
    testing::internal::CaptureStderr();
    {
        OpenMptSoundLibrary library;
        const MIDASmodule module =
            library.MIDASloadModule(dir.Save("song", Format::Xm, ThreeOrderSong()));
        const MIDASmodulePlayHandle play = library.MIDASplayModuleSection(module, 0, 2, 0, true);
        ASSERT_NE(play, 0u);
        EXPECT_TRUE(WaitFor([&] { return StatusOf(library, play).position > 0; }));
        // Reopening in another format finds no driver either, and says nothing more.
        ASSERT_TRUE(library.MIDASsuspend());
        ASSERT_TRUE(library.MIDASsetOption(MIDAS_OPTION_MIXRATE, 22050));
        ASSERT_TRUE(library.MIDASresume());
        EXPECT_TRUE(WaitFor([&] { return StatusOf(library, play).songLoopCount > 0; }));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto first = said.find("no sound output");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("no sound output", first + 1), std::string::npos) << said;
}
