/*
 * Table-driven checks of Player.Advance. Each AdvanceCase builds a list of count entries through
 * the PlayerTest fixture, may play and then stop one entry, and clears the recorded library calls.
 * It then advances once and compares four things: the new index, whether the new entry's module
 * was loaded, whether a play section was requested for the last module handle, and the psPlaying
 * state. Two more tests cover advancing on a list emptied while a module plays, and the random
 * direction, which must take one std::rand value per advance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine_test_support.h"

using testing::Contains;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// Used only for AdvanceCase::current; expectedIndex uses NoEntryIndex, written N in the table.
constexpr int None = -1;

// One row of the table. The aggregate initialisers below fill the fields in declaration order, so
// reordering the fields silently reorders the meaning of every row.
struct AdvanceCase {
    const char* label;
    int count;
    int current; // None: no current entry
    // Only used when current is set: false stops the entry after PlayAt, so the advance starts
    // from a loaded but stopped entry.
    bool playing;
    AdvanceDirection direction;
    AdvanceWrap wrap;
    int expectedIndex; // NoEntryIndex: no current entry afterwards
    bool reloads;      // the new current entry's module is loaded
    bool startsPlay;   // playback is started (a play section is requested)
    // The expected psPlaying state after the advance.
    bool playingAfter;
};

class AdvanceTest : public PlayerTest, public testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, MovesByDirectionAndWrapMode) {
    const AdvanceCase& c = GetParam();
    AddEntries(c.count);
    if (c.current != None) {
        // The starting entry is reached through PlayAt, which loads and plays it; Stop then gives
        // the stopped variant.
        Player.PlayAt(c.current);
        if (!c.playing)
            Player.Stop();
    }
    // Clearing here keeps the setup's own load and play calls out of what the advance is judged
    // on.
    Library.ClearCalls();

    Player.Advance(c.direction, c.wrap);

    EXPECT_EQ(Player.GetCurrentIndex(), c.expectedIndex);
    const auto& calls = Library.Calls();
    // Any call whose text begins with the function name counts as a load, whatever its argument,
    // so an unexpected load of the wrong file also fails the check.
    const bool loaded = std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("MIDASloadModule");
    });
    EXPECT_EQ(loaded, c.reloads);
    if (c.reloads) {
        // The load must also name the expected entry's path, not merely happen.
        EXPECT_THAT(calls, Contains("MIDASloadModule(" + PathOf(c.expectedIndex) + ")"));
    }
    const bool started = std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("MIDASplayModuleSection");
    });
    EXPECT_EQ(started, c.startsPlay);
    if (c.startsPlay) {
        // Only a prefix is checked: the handle of the most recently loaded module followed by 0;
        // the remaining arguments are not compared.
        EXPECT_THAT(calls,
                    Contains(StartsWith("MIDASplayModuleSection(" +
                                        std::to_string(Library.LastModuleHandle()) + ",0,")));
    }
    EXPECT_EQ(Player.HasState(psPlaying), c.playingAfter);
}

constexpr int N = NoEntryIndex;

// Traced examples with 5 entries: no current entry gives 0 for adNext and 4 for adPrevious; adSame
// gives 0 under wmWrap but 4 under both clamp modes, and under wmClampStop it only loads. With
// entry 4 stopped, adNext and wmClampStop stays at 4 doing nothing, while wmClampPlay replays
// entry 4 without reloading it.
INSTANTIATE_TEST_SUITE_P(
    Sequencing, AdvanceTest,
    testing::Values(
        AdvanceCase{"EmptyList", 0, None, false, adNext, wmWrap, N, false, false, false},
        AdvanceCase{"NextOnLastClampStopStopped", 5, 4, false, adNext, wmClampStop, 4, false, false,
                    false},
        AdvanceCase{"NextOnLastClampPlayStopped", 5, 4, false, adNext, wmClampPlay, 4, false, true,
                    true},
        AdvanceCase{"NextOnLastWrap", 5, 4, true, adNext, wmWrap, 0, true, true, true},
        AdvanceCase{"PreviousOnFirstWrap", 5, 0, true, adPrevious, wmWrap, 4, true, true, true},
        AdvanceCase{"PreviousOnFirstClampStopPlayingGoesOn", 5, 0, true, adPrevious, wmClampStop, 0,
                    false, false, true},
        AdvanceCase{"PreviousOnFirstClampStopStoppedStaysStopped", 5, 0, false, adPrevious,
                    wmClampStop, 0, false, false, false},
        AdvanceCase{"PreviousOnFirstClampPlayPlayingGoesOn", 5, 0, true, adPrevious, wmClampPlay, 0,
                    false, false, true},
        AdvanceCase{"NextInTheMiddle", 5, 2, true, adNext, wmClampStop, 3, true, true, true},
        AdvanceCase{"PreviousInTheMiddle", 5, 2, false, adPrevious, wmClampPlay, 1, true, true,
                    true},
        AdvanceCase{"NextWithoutCurrent", 5, None, false, adNext, wmClampStop, 0, true, true, true},
        AdvanceCase{"PreviousWithoutCurrent", 5, None, false, adPrevious, wmClampStop, 4, true,
                    true, true},
        AdvanceCase{"SameWithoutCurrentWrap", 5, None, false, adSame, wmWrap, 0, true, true, true},
        AdvanceCase{"SameWithoutCurrentClampPlay", 5, None, false, adSame, wmClampPlay, 4, true,
                    true, true},
        AdvanceCase{"SameWithoutCurrentClampStopLoadsWithoutPlaying", 5, None, false, adSame,
                    wmClampStop, 4, true, false, false},
        AdvanceCase{"SameWhileStoppedPlaysFromTheStart", 5, 2, false, adSame, wmClampStop, 2, false,
                    true, true},
        AdvanceCase{"SameWhilePlayingGoesOn", 5, 2, true, adSame, wmWrap, 2, false, false, true},
        AdvanceCase{"OneEntryNextWrapWhilePlayingChangesNothing", 1, 0, true, adNext, wmWrap, 0,
                    false, false, true},
        AdvanceCase{"OneEntryRandomIsThatEntry", 1, 0, false, adRandom, wmClampStop, 0, false, true,
                    true}),
    ByLabel());

// Entry 1 still plays after ClearList, so its module stays loaded. The advance must then make no
// library call, keep psLoaded | psPlaying and raise no title change; the first TakeTitleChanged
// drops whatever the setup raised.
TEST_F(PlayerTest, AdvanceOnAnEmptyListLeavesALoadedModuleAlone) {
    AddEntries(2);
    Player.PlayAt(1);
    Player.ClearList();
    Player.TakeTitleChanged();
    Library.ClearCalls();

    Player.Advance(adNext, wmWrap);
    EXPECT_EQ(Player.GetCurrent(), nullptr);
    EXPECT_THAT(Library.Calls(), IsEmpty());
    EXPECT_EQ(Player.GetState(), psLoaded | psPlaying);
    EXPECT_FALSE(Player.TakeTitleChanged());
}

// Each seed is used twice: first to record the 25 values std::rand() % 7 yields, then to advance
// 25 times. The indices match only if the player uses exactly one rand value per advance and maps
// it by modulo 7.
TEST_F(PlayerTest, RandomDrawsOneValueOfTheRuntimeGeneratorPerAdvance) {
    constexpr int Count = 7;
    AddEntries(Count);
    for (unsigned seed : {1u, 42u, 20240601u}) {
        std::srand(seed);
        std::vector<int> expected;
        for (int i = 0; i < 25; ++i)
            expected.push_back(std::rand() % Count);

        std::srand(seed);
        for (int i = 0; i < 25; ++i) {
            lpDMM* before = Player.GetCurrent();
            Library.ClearCalls();
            Player.Advance(adRandom, wmClampStop);
            // ASSERT ends the run at the first mismatch, since every later draw would be shifted
            // too.
            ASSERT_EQ(Player.GetCurrentIndex(), expected[static_cast<std::size_t>(i)])
                << "seed " << seed << " draw " << i;
            // Drawing the playing title again lets it play on; another title is loaded.
            EXPECT_EQ(Library.Calls().empty(), Player.GetCurrent() == before);
            EXPECT_TRUE(Player.HasState(psPlaying));
        }
    }
}

} // namespace
