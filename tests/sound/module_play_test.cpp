// The play that both the player and vorkalin-render drive: the song-end rule (loops, restart,
// repetitions, the empty song), a render that fails, and the guard that keeps exceptions in.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sound/guarded.h"
#include "sound/module_play.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

constexpr OutputFormat kFormat{}; // 44100 Hz, 16-bit stereo, no filter, full volume
constexpr std::size_t kBlock = 4096;

std::string Bytes(Format format, const ModuleSpec& song) {
    const std::vector<std::uint8_t> bytes = module_writer::Write(format, song);
    return {bytes.begin(), bytes.end()};
}

// What rendering a play block by block until it ends, or until `limit` frames, gave.
struct Rendered {
    std::size_t frames = 0;
    PlayStatus status;
};

Rendered RenderUntilEnd(ModulePlay& play, std::size_t limit) {
    std::vector<std::uint8_t> block(kBlock * kFormat.BytesPerFrame());
    Rendered r;
    while (!play.Ended() && r.frames < limit)
        r.frames += play.Render(kBlock, block.data());
    r.status = play.Status();
    return r;
}

// The frames of one pass through `bytes` from arrangement entry `from` to the song's end.
std::size_t PassFrames(std::string_view bytes, int from) {
    ModulePlay play(bytes);
    play.SetOutput(kFormat);
    EXPECT_TRUE(play.SetPosition(from));
    return RenderUntilEnd(play, 100 * 44100).frames;
}

struct EndRuleCase {
    const char* name;
    bool jumpBack; // the song ends by jumping back to an entry it already played
    int restart;
    std::optional<std::uint32_t> repeats;
    std::uint32_t loops;   // counted when the play ended, or by the end of its 10th pass
    int passesFromStart;   // passes from entry 0 until the play ends, or in its first 10 passes
    int passesFromRestart; // passes from the restart entry, likewise
    friend void PrintTo(const EndRuleCase& c, std::ostream* out) { *out << c.name; }
};

class EndRuleTest : public testing::TestWithParam<EndRuleCase> {};

// At each end the play counts a loop and goes on at its restart entry, until it has played all
// its repetitions; without a limit it goes on.
TEST_P(EndRuleTest, LoopsRestartAndEnd) {
    const EndRuleCase& c = GetParam();
    const std::string bytes = Bytes(Format::Mod, ThreeOrderSong(c.jumpBack));
    const std::size_t pass = PassFrames(bytes, 0);
    const std::size_t restartPass = PassFrames(bytes, c.restart);
    ASSERT_GT(pass, 0u);
    const std::size_t expected = pass * static_cast<std::size_t>(c.passesFromStart) +
                                 restartPass * static_cast<std::size_t>(c.passesFromRestart);

    ModulePlay play(bytes);
    play.SetOutput(kFormat);
    play.SetEndRule(c.restart, c.repeats);
    // A play without a limit renders on until one block has gone past the end of its 10th pass.
    const Rendered r = RenderUntilEnd(play, c.repeats ? expected + 10 * kBlock : expected + 1);
    EXPECT_EQ(r.status.ended, c.repeats.has_value());
    EXPECT_EQ(r.status.loops, c.loops);
    if (c.repeats) {
        EXPECT_EQ(r.frames, expected);
    } else {
        EXPECT_GT(r.frames, expected);
        EXPECT_LE(r.frames, expected + kBlock);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Songs, EndRuleTest,
    testing::Values(EndRuleCase{"once", false, 0, 0, 1, 1, 0},
                    EndRuleCase{"three_passes", false, 0, 2, 3, 3, 0},
                    EndRuleCase{"restart_at_entry_2", false, 2, 2, 3, 1, 2},
                    EndRuleCase{"jump_back_ends_the_song", true, 0, 1, 2, 2, 0},
                    EndRuleCase{"without_limit", false, 1, std::nullopt, 10, 1, 9}),
    [](const testing::TestParamInfo<EndRuleCase>& row) { return std::string(row.param.name); });

// A song that renders nothing (its only arrangement entry is a skip marker) ends at its second
// empty read even without a limit, instead of restarting without end.
TEST(ModulePlayTest, EmptySongEnds) {
    ModuleSpec song;
    song.orders = {254}; // "+++"
    ModulePlay play(Bytes(Format::S3m, song));
    play.SetOutput(kFormat);
    play.SetEndRule(0, std::nullopt);
    std::vector<std::uint8_t> block(kBlock * kFormat.BytesPerFrame());
    EXPECT_EQ(play.Render(kBlock, block.data()), 0u);
    EXPECT_TRUE(play.Ended());
    EXPECT_EQ(play.Status().loops, 2u);
}

class RenderFailureTest : public testing::TestWithParam<RenderFailure> {};

// A render that throws ends the play: it renders nothing more, until a new position moves it.
TEST_P(RenderFailureTest, EndsThePlay) {
    int calls = 0;
    ModulePlay play(Bytes(Format::Mod, ThreeOrderSong()));
    play.SetOutput(kFormat);
    play.SetEndRule(0, std::nullopt);
    play.SetRenderHook([&] {
        if (++calls == 2)
            GetParam().raise();
    });
    std::vector<std::uint8_t> block(kBlock * kFormat.BytesPerFrame());
    ASSERT_EQ(play.Render(kBlock, block.data()), kBlock);
    EXPECT_EQ(Guarded([&] { return play.Render(kBlock, block.data()); }, std::size_t{7}), 7u);
    EXPECT_TRUE(play.Ended());
    EXPECT_TRUE(play.Status().ended);
    EXPECT_EQ(play.Render(kBlock, block.data()), 0u);
    EXPECT_EQ(calls, 2);

    ASSERT_TRUE(play.SetPosition(1));
    EXPECT_EQ(play.Render(kBlock, block.data()), kBlock);
    EXPECT_FALSE(play.Ended());
}

INSTANTIATE_TEST_SUITE_P(Exceptions, RenderFailureTest, testing::ValuesIn(kRenderFailures),
                         RenderFailureName);

// libopenmpt's exceptions and the standard ones give the fallback; anything else passes on.
TEST(GuardedTest, StopsLibopenmptAndStandardExceptionsOnly) {
    EXPECT_EQ(Guarded([] { return 3; }, -1), 3);
    for (const RenderFailure& failure : kRenderFailures) {
        SCOPED_TRACE(failure.name);
        EXPECT_EQ(Guarded(
                      [&] {
                          failure.raise();
                          return 3;
                      },
                      -1),
                  -1);
    }
    EXPECT_EQ(Guarded([]() -> std::string { throw std::runtime_error("x"); }, "fallback"),
              "fallback");
    EXPECT_THROW(Guarded([]() -> int { throw 42; }, -1), int);
}

} // namespace
