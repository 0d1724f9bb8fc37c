// Hammers the library from one thread while the audio thread renders as fast as it can (SDL's
// disk driver writing to /dev/null without delay). Built with ThreadSanitizer it shows that the
// two threads share nothing without a lock.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "sound/openmpt_sound_library.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

TEST(SoundStressTest, OperationsWhileTheAudioThreadPlays) {
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    TempDir dir;
    ModuleSpec song = ThreeOrderSong(true);
    song.speed = 1; // many song ends, so restarts happen while the other thread works
    const std::string paths[] = {dir.Save("a", Format::Mod, song),
                                 dir.Save("b", Format::S3m, ThreeOrderSong()),
                                 dir.Save("c", Format::Xm, ModuleSpec{})};
    OpenMptSoundLibrary library;
    const MIDASmodule playing = library.MIDASloadModule(paths[0]);
    ASSERT_NE(playing, 0u);
    MIDASmodulePlayHandle play = library.MIDASplayModuleSection(playing, 0, 2, 0, true);
    ASSERT_NE(play, 0u);

    // The operations run on a thread of their own, as a user interface thread would.
    std::atomic<int> failures{0};
    std::thread user([&] {
        MIDASplayStatus status{};
        std::uint32_t loops = 0;
        bool looped = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < 3000 || (!looped && std::chrono::steady_clock::now() < deadline); ++i) {
            if (!library.MIDASgetPlayStatus(play, &status) || status.position > 2 ||
                status.songLoopCount < loops) {
                ++failures;
            }
            loops = status.songLoopCount;
            looped = looped || loops > 0;
            // What the pattern view reads: the position heard, the levels, the pattern texts.
            MIDASplayStatus heard{};
            if (!library.GetHeardStatus(play, std::chrono::steady_clock::now(), &heard) ||
                heard.position > 2) {
                ++failures;
            }
            float levels[OpenMptSoundLibrary::kMaxLevelChannels];
            if (library.GetChannelLevels(play, levels, OpenMptSoundLibrary::kMaxLevelChannels) >
                song.channels) {
                ++failures;
            }
            PatternText text;
            if (i % 5 == 0 && (!library.GetPatternText(playing, i % 3, i % 10, &text) ||
                               text.channels != song.channels)) {
                ++failures;
            }
            library.MIDASsetMusicVolume(play, static_cast<unsigned>(i % 65));
            if (i % 50 == 0)
                library.MIDASsetPosition(play, i % 3);
            if (i % 5 == 0) {
                const MIDASmodule other = library.MIDASloadModule(paths[1 + i % 2]);
                MIDASmoduleInfo info;
                MIDASinstrumentInfo ins;
                if (other == 0 || !library.MIDASgetModuleInfo(other, &info) ||
                    !library.MIDASgetInstrumentInfo(other, 0, &ins) ||
                    !library.MIDASfreeModule(other)) {
                    ++failures;
                }
            }
            if (i % 500 == 250) {
                library.MIDASsuspend();
                library.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, i % 1000 == 250
                                                                    ? MIDAS_MODE_8BIT_MONO
                                                                    : MIDAS_MODE_16BIT_STEREO);
                library.MIDASsetOption(MIDAS_OPTION_FILTERMODE, (i / 500) % 3);
                library.MIDASresume();
            }
            if (i % 1000 == 999) {
                library.MIDASstopModule(play);
                play = library.MIDASplayModuleSection(playing, 1, 2, 0, true);
                loops = 0;
                if (play == 0)
                    ++failures;
            }
        }
        if (!looped)
            ++failures; // the song did end and restart meanwhile
    });
    user.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(library.MIDASclose());
}

} // namespace
