// Checks the demo module that the build composes with vorkalin-make-demo: the player's sound
// library loads it with its title, channels, arrangement and instrument names; it plays for
// about a minute, with sound all through and without clipping; and the program writes the same
// bytes on every run.

#include "sound/openmpt_sound_library.h"
#include "sound/render_path.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the program with `args` and returns its exit status; -1 when it did not exit normally.
int RunProgram(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(DemoModuleTest, LoadsThroughTheSoundLibrary) {
    OpenMptSoundLibrary library;
    library.MIDASstartup();
    library.MIDASinit();
    const MIDASmodule module = library.MIDASloadModule(VORKALIN_DEMO_MODULE);
    ASSERT_NE(module, 0u);

    MIDASmoduleInfo info{};
    ASSERT_TRUE(library.MIDASgetModuleInfo(module, &info));
    EXPECT_STREQ(info.songName, "vorKalin demo");
    EXPECT_GE(info.numChannels, 4u);
    EXPECT_GE(info.songLength, 8u);
    EXPECT_GE(info.numPatterns, 4u);
    EXPECT_GE(info.numInstruments, 4u);

    // Every instrument has a name of its own.
    std::set<std::string> names;
    for (std::uint32_t i = 0; i < info.numInstruments; ++i) {
        MIDASinstrumentInfo instrument{};
        ASSERT_TRUE(library.MIDASgetInstrumentInfo(module, static_cast<int>(i), &instrument));
        const std::string name(instrument.instName, strnlen(instrument.instName, 32));
        EXPECT_FALSE(name.empty()) << "instrument " << i;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), info.numInstruments);

    EXPECT_TRUE(library.MIDASfreeModule(module));
    library.MIDASclose();
}

TEST(DemoModuleTest, PlaysAboutAMinute) {
    const std::string bytes = Slurp(VORKALIN_DEMO_MODULE);
    ASSERT_FALSE(bytes.empty());
    const std::optional<SongDuration> duration = MeasureDurationSeconds(bytes);
    ASSERT_TRUE(duration.has_value());
    EXPECT_FALSE(duration->reachedCeiling);
    EXPECT_GE(duration->seconds, 40.0);
    EXPECT_LE(duration->seconds, 90.0);
}

// Renders the song the way the player does (16-bit stereo at 44100 Hz, full volume) and looks
// at each second of it: none is silent, and no sample reaches full scale, which would mean that
// the mix clips.
TEST(DemoModuleTest, SoundsAllThroughWithoutClipping) {
    const std::string bytes = Slurp(VORKALIN_DEMO_MODULE);
    openmpt::module module(bytes.data(), bytes.size());
    RenderPath path(OutputFormat{});
    constexpr std::size_t kSecond = 44100;
    std::vector<std::int16_t> buffer(kSecond * 2);
    int peak = 0;
    int seconds = 0;
    for (;;) {
        const std::size_t frames =
            path.Render(module, kSecond, reinterpret_cast<std::uint8_t*>(buffer.data()));
        if (frames < kSecond)
            break; // a last fraction of a second may be the ending's fade
        double energy = 0.0;
        for (std::size_t i = 0; i < frames * 2; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(buffer[i])));
            energy += static_cast<double>(buffer[i]) * buffer[i];
        }
        const double rms = std::sqrt(energy / static_cast<double>(frames * 2));
        // About -40 dBFS: far below the music, far above the rounding noise of a silent mix.
        EXPECT_GT(rms, 300.0) << "second " << seconds;
        ++seconds;
    }
    EXPECT_GE(seconds, 40);
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 8000);
}

TEST(DemoModuleTest, ProgramWritesTheSameBytesEveryTime) {
    TempFolder dir;
    ASSERT_FALSE(dir.Path.empty());
    const std::string again = dir / "again.xm";
    ASSERT_EQ(RunProgram({VORKALIN_MAKE_DEMO, again}), 0);
    const std::string built = Slurp(VORKALIN_DEMO_MODULE);
    EXPECT_FALSE(built.empty());
    EXPECT_TRUE(Slurp(again) == built) << "the program's output differs from the build's module";
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"again.xm"}); // nothing left over
    EXPECT_EQ(RunProgram({VORKALIN_MAKE_DEMO}), 2);
}

} // namespace
