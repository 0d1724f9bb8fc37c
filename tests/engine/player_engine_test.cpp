/*
 * Each test drives an lpMIDASPlayer over a RecordingSoundLibrary, which records every library call
 * as a text line such as "MIDASsetMusicVolume(2,40)". Tests clear that record, act on the player,
 * and compare the calls and the player's state. The handles traced below show how they are given
 * out in one sequence: the first load gets module handle 1 and its play gets handle 2, and the
 * next load and play get 3 and 4. The default module has 20 arrangement positions, so a whole-song
 * play covers 0 to 19. The default volume is 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine_test_support.h"

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

namespace {

// Formats a call the way the recording library writes it, for example Call("MIDASsetPosition", {2,
// 7}) gives "MIDASsetPosition(2,7)". It is used where the handle or value is only known at run
// time.
std::string Call(const std::string& name, std::initializer_list<long long> args) {
    std::string line = name + "(";
    bool first = true;
    for (long long a : args) {
        line += (first ? "" : ",") + std::to_string(a);
        first = false;
    }
    return line + ")";
}

// Builds a play status with the given position, pattern, row and loop count, and 0 in the fourth
// field. The tests here make the player advance with a loop count of 1 and keep playing with 0.
MIDASplayStatus Status(std::uint32_t position, std::uint32_t pattern, std::uint32_t row,
                       std::uint32_t loops) {
    return MIDASplayStatus{position, pattern, row, 0, loops};
}

class EngineTest : public PlayerTest {};

// The constructor opens the library, and destruction only closes it after stopping and freeing
// whatever is still playing.
TEST(EngineLifecycle, StartsTheLibraryAndShutsItDownAfterUnloading) {
    RecordingSoundLibrary library;
    {
        lpMIDASPlayer player(library);
        EXPECT_THAT(library.Calls(),
                    ElementsAre("MIDASstartup()", "MIDASinit()", "MIDASstartBackgroundPlay(50)"));
        EXPECT_EQ(player.GetState(), 0);
        EXPECT_EQ(player.GetCurrent(), nullptr);
        EXPECT_EQ(player.GetListFile(), "");
        EXPECT_EQ(player.GetAutoDirection(), adNext);
        EXPECT_EQ(player.GetWrapMode(), wmClampPlay);
        player.AddEntry("/a.mod", "A");
        player.PlayAt(0);
        library.ClearCalls();
    }
    // The play is stopped before its module is freed, and close comes last.
    EXPECT_THAT(library.Calls(),
                ElementsAre("MIDASstopModule(2)", "MIDASfreeModule(1)", "MIDASclose()"));

    library.ClearCalls();
    { lpMIDASPlayer idle(library); }
    EXPECT_THAT(library.Calls(), ElementsAre("MIDASstartup()", "MIDASinit()",
                                             "MIDASstartBackgroundPlay(50)", "MIDASclose()"));
}

TEST_F(EngineTest, OneSongLoadsReadsInfoPlaysTheWholeSongAndPolls) {
    RecordingSoundLibrary::Module module;
    // AddEntry and SetVolume alone reach no library call, so the first call is the load made by
    // PlayEntry.
    module.title = "\x8E\x99 Song"; // code page 437: A and O with diaeresis
    module.songLength = 20;
    module.numPatterns = 12;
    module.numInstruments = 7;
    module.numChannels = 8;
    Library.SetModule("/mods/song.xm", module);
    lpDMM* entry = Player.AddEntry("/mods/song.xm", "No track info available");
    Player.SetVolume(48);
    EXPECT_THAT(Library.Calls(), IsEmpty());

    Player.PlayEntry(entry);
    // The section ends at songLength - 1 = 19. The volume set beforehand is sent to the new play
    // handle 2, and a first status read follows at once.
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASloadModule(/mods/song.xm)", "MIDASgetModuleInfo(1)",
                            "MIDASplayModuleSection(1,0,19,0,1)", "MIDASsetMusicVolume(2,48)",
                            "MIDASgetPlayStatus(2)"));
    EXPECT_EQ(Player.GetState(), psLoaded | psPlaying);
    EXPECT_EQ(Player.GetCurrent(), entry);
    // The entry's given name is replaced by the module's title once the module loads.
    EXPECT_EQ(entry->GetModuleName(), "\xC3\x84\xC3\x96 Song");
    EXPECT_EQ(Player.GetCurrentName(), "\xC3\x84\xC3\x96 Song");
    EXPECT_EQ(Player.GetSongLength(), 20);
    EXPECT_EQ(Player.GetNumPatterns(), 12);
    EXPECT_EQ(Player.GetNumInstruments(), 7);
    EXPECT_EQ(Player.GetNumChannels(), 8);
    // TakeTitleChanged reports the flag and clears it, so the second call answers false.
    EXPECT_TRUE(Player.TakeTitleChanged());
    EXPECT_FALSE(Player.TakeTitleChanged());

    Library.SetPlayStatus(2, Status(3, 9, 17, 0));
    Library.ClearCalls();
    Player.Poll();
    // A poll before the song's end only reads the status and copies position, pattern and row.
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASgetPlayStatus(2)"));
    EXPECT_EQ(Player.GetPosition(), 3);
    EXPECT_EQ(Player.GetPattern(), 9);
    EXPECT_EQ(Player.GetRow(), 17);
    EXPECT_TRUE(Player.HasState(psPlaying));
}

TEST_F(EngineTest, PlayWhilePlayingNeitherRestartsNorMoves) {
    AddEntries(1);
    Player.PlayAt(0);
    Library.ClearCalls();
    // Play takes a starting position, but it is ignored while playing: nothing restarts and the
    // position is not sent.
    Player.Play(7);
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(EngineTest, PlayOnAStoppedModuleStartsAtTheGivenPosition) {
    AddEntries(1);
    Player.PlayAt(0);
    Player.Stop();
    Player.SetVolume(40); // stored only: nothing plays
    Library.ClearCalls();
    Player.Play(5);
    // The loaded module (handle 1) is played again from position 5 under a new play handle 3, and
    // the stored volume of 40 is applied to it.
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASplayModuleSection(1,5,19,0,1)",
                                             "MIDASsetMusicVolume(3,40)", "MIDASgetPlayStatus(3)"));
}

TEST_F(EngineTest, StopEndsPlaybackAndKeepsTheModuleLoaded) {
    AddEntries(1);
    Player.PlayAt(0);
    Library.ClearCalls();
    Player.Stop();
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASstopModule(2)"));
    EXPECT_EQ(Player.GetState(), psLoaded);

    // Stopping again only clears the bit; a pending pause is resumed.
    Library.ClearCalls();
    Player.Stop();
    // With the playing bit already clear, Stop sends nothing.
    EXPECT_THAT(Library.Calls(), IsEmpty());
    Player.Pause();
    Player.Stop();
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASresume()"));
    EXPECT_EQ(Player.GetState(), psLoaded);
}

// One row of the pause table: whether the module is still playing before the pause, the calls the
// two pauses make, and the state expected while paused.
struct PauseCase {
    const char* label;
    bool playing;
    std::vector<std::string> pauseCalls;
    int stateWhilePaused;
};

class PauseTest : public PlayerTest, public testing::WithParamInterface<PauseCase> {};

// Resume sends MIDASresume once even when the pause suspended nothing, and a second Resume adds no
// call.
TEST_P(PauseTest, PauseSuspendsOnlyWhilePlayingAndResumeAlwaysResumes) {
    AddEntries(1);
    Player.PlayAt(0);
    if (!GetParam().playing)
        Player.Stop();
    Library.ClearCalls();

    Player.Pause();
    Player.Pause(); // a second pause suspends nothing more
    EXPECT_EQ(Library.Calls(), GetParam().pauseCalls);
    EXPECT_EQ(Player.GetState(), GetParam().stateWhilePaused);

    Library.ClearCalls();
    Player.Resume();
    Player.Resume();
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASresume()"));
    // Resuming clears only the paused bit, for example psLoaded | psPlaying | psPaused becomes
    // psLoaded | psPlaying.
    EXPECT_EQ(Player.GetState(), GetParam().stateWhilePaused & ~psPaused);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PauseTest,
    testing::Values(PauseCase{"Playing", true, {"MIDASsuspend()"}, psLoaded | psPlaying | psPaused},
                    PauseCase{"Stopped", false, {}, psLoaded | psPaused}),
    ByLabel());

// A pause taken before anything is loaded is only a state bit, and the next PlayAt resumes the
// output as its last call and clears that bit.
TEST_F(EngineTest, PausedOutputIsResumedWhenPlaybackStarts) {
    AddEntries(1);
    Player.Pause();
    EXPECT_EQ(Player.GetState(), psPaused);
    Player.PlayAt(0);
    EXPECT_EQ(Library.Calls().back(), "MIDASresume()");
    EXPECT_EQ(Player.GetState(), psLoaded | psPlaying);
}

// One row of the position table: the requested position, whether it is playing, and the position
// sent, or none.
struct PositionCase {
    int requested;
    bool playing;
    std::optional<int> sent;
};

class PositionTest : public PlayerTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, PositionIsKeptInsideTheSongAndSentOnlyWhilePlaying) {
    AddEntries(1); // the default module has 20 arrangement positions
    Player.PlayAt(0);
    if (!GetParam().playing)
        Player.Stop();
    Library.ClearCalls();
    Player.SetPosition(GetParam().requested);
    if (GetParam().sent) {
        // The request is clamped to 0..19, so -5 sends 0 and 1000 sends 19, both on play handle 2.
        EXPECT_THAT(Library.Calls(), ElementsAre(Call("MIDASsetPosition", {2, *GetParam().sent})));
    } else {
        EXPECT_THAT(Library.Calls(), IsEmpty());
    }
}

// While stopped, even out-of-range requests send nothing.
INSTANTIATE_TEST_SUITE_P(Engine, PositionTest,
                         testing::Values(PositionCase{-5, true, 0}, PositionCase{1000, true, 19},
                                         PositionCase{7, true, 7}, PositionCase{19, true, 19},
                                         PositionCase{-5, false, std::nullopt},
                                         PositionCase{1000, false, std::nullopt}));

TEST_F(EngineTest, VolumeGoesToTheLibraryAtOnceOnlyWhilePlaying) {
    AddEntries(1);
    // With nothing playing the volume is only stored, and the play that follows sends it.
    Player.SetVolume(40);
    EXPECT_THAT(Library.Calls(), IsEmpty());
    Player.PlayAt(0);
    EXPECT_THAT(Library.Calls(), Contains("MIDASsetMusicVolume(2,40)"));
    Library.ClearCalls();
    Player.SetVolume(0);
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASsetMusicVolume(2,0)"));
}

// The first module's figures (3, 2, 1, 6) are the ones expected to survive the failed load of the
// second entry.
TEST_F(EngineTest, AFailedLoadKeepsTheOldModuleInformationButClearsLoaded) {
    RecordingSoundLibrary::Module small;
    small.songLength = 3;
    small.numPatterns = 2;
    small.numInstruments = 1;
    small.numChannels = 6;
    Library.SetModule(PathOf(0), small);
    Library.FailLoad(PathOf(1));
    AddEntries(2);
    Player.PlayAt(0);
    Player.TakeTitleChanged();
    Library.ClearCalls();

    Player.PlayAt(1);
    // Play tries once more to load what is not loaded.
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASstopModule(2)", "MIDASfreeModule(1)",
                            "MIDASloadModule(/mods/1.mod)", "MIDASloadModule(/mods/1.mod)"));
    // Entry 1 becomes current with state 0, and its name stays the one given to AddEntry, since no
    // title was read.
    EXPECT_EQ(Player.GetState(), 0);
    EXPECT_EQ(Player.GetCurrent(), Player.EntryAt(1));
    EXPECT_EQ(Player.GetCurrentName(), "Tune 1");
    EXPECT_TRUE(Player.TakeTitleChanged());
    EXPECT_EQ(Player.GetSongLength(), 3);
    EXPECT_EQ(Player.GetNumPatterns(), 2);
    EXPECT_EQ(Player.GetNumInstruments(), 1);
    EXPECT_EQ(Player.GetNumChannels(), 6);
}

TEST_F(EngineTest, ARefusedPlayLeavesPlayingClear) {
    AddEntries(1);
    Player.SetVolume(30);
    Library.SetPlayFails(true);
    Player.PlayAt(0);
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASloadModule(/mods/0.mod)", "MIDASgetModuleInfo(1)",
                            "MIDASplayModuleSection(1,0,19,0,1)"));
    // After a refused play the volume and status calls are skipped and only the loaded bit
    // remains.
    EXPECT_EQ(Player.GetState(), psLoaded);
}

TEST_F(EngineTest, PlayWithoutCurrentEntryOnlyMarksTheTitleChanged) {
    // Two entries exist but none is current: Play(0) has nothing to play, 5 is past the list, and
    // the path and name match no entry.
    AddEntries(2);
    Player.Play(0);
    Player.PlayAt(5);
    Player.PlayByPath("/nowhere.mod");
    Player.PlayByName("Nobody");
    EXPECT_THAT(Library.Calls(), IsEmpty());
    EXPECT_EQ(Player.GetCurrent(), nullptr);
    // Even these attempts that find nothing mark the title as changed.
    EXPECT_TRUE(Player.TakeTitleChanged());
    EXPECT_EQ(Player.GetState(), 0);
}

TEST_F(EngineTest, PlayLookupsMakeTheFoundEntryCurrent) {
    AddEntries(3);
    Player.PlayByPath(PathOf(2));
    EXPECT_EQ(Player.GetCurrentIndex(), 2);
    // "Recorded Tune" is the title the recording library's default module gives entry 2 on load,
    // replacing "Tune 2".
    Player.PlayByName("Recorded Tune"); // entry 2 took the module's title when it loaded
    EXPECT_EQ(Player.GetCurrentIndex(), 2);
    Player.PlayByName("Tune 1");
    EXPECT_EQ(Player.GetCurrentIndex(), 1);
    // An entry outside the list stands for none, whatever its path; so does a removed one.
    const lpDMM loose(PathOf(0), "loose");
    Player.PlayEntry(&loose);
    EXPECT_EQ(Player.GetCurrent(), nullptr);
    const lpDMM* gone = Player.EntryAt(0);
    Player.RemoveAt(0);
    Player.PlayEntry(gone);
    EXPECT_EQ(Player.GetCurrent(), nullptr);
}

// Playing the entry that already plays reloads it completely: the old handles 2 and 1 go, load
// gives 3 and play gives 4, and the section restarts at 0 with the stored volume 0.
TEST_F(EngineTest, PlayEntryOfThePlayingEntryRestartsItFromTheStart) {
    AddEntries(1);
    Player.PlayAt(0);
    Library.ClearCalls();
    Player.PlayEntry(Player.EntryAt(0));
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASstopModule(2)", "MIDASfreeModule(1)",
                            "MIDASloadModule(/mods/0.mod)", "MIDASgetModuleInfo(3)",
                            "MIDASplayModuleSection(3,0,19,0,1)", "MIDASsetMusicVolume(4,0)",
                            "MIDASgetPlayStatus(4)"));
}

TEST_F(EngineTest, PollAtTheSongsEndStopsAndAdvancesByTheAutoDirection) {
    AddEntries(3);
    Player.PlayAt(0);
    // Position 19 with a loop count of 1 is the song's end for play handle 2.
    Library.SetPlayStatus(2, Status(19, 5, 63, 1));
    Library.ClearCalls();
    Player.Poll();
    // The poll that sees the end stops and frees the module and then loads and plays the next
    // entry, since the default direction is adNext.
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASgetPlayStatus(2)", "MIDASstopModule(2)", "MIDASfreeModule(1)",
                            "MIDASloadModule(/mods/1.mod)", "MIDASgetModuleInfo(3)",
                            "MIDASplayModuleSection(3,0,19,0,1)", "MIDASsetMusicVolume(4,0)",
                            "MIDASgetPlayStatus(4)"));
    EXPECT_EQ(Player.GetCurrentIndex(), 1);
    EXPECT_EQ(Player.GetState(), psLoaded | psPlaying);
    EXPECT_TRUE(Player.TakeTitleChanged());
}

TEST_F(EngineTest, PollDoesNothingWhileStoppedAndIgnoresAMissingStatus) {
    AddEntries(2);
    Player.PlayAt(0);
    Player.Stop();
    Library.ClearCalls();
    // While stopped, Poll does not even read the play status.
    Player.Poll();
    EXPECT_THAT(Library.Calls(), IsEmpty());

    Player.Play(0);
    Library.SetPlayStatus(Library.LastPlayHandle(), Status(4, 4, 10, 0));
    Player.Poll();
    // The library lost the play: nothing is advanced and the status read last stays.
    Library.MIDASstopModule(Library.LastPlayHandle());
    Library.ClearCalls();
    Player.Poll();
    // The poll still asks once, gets no status, and keeps the values it read last.
    EXPECT_THAT(Library.Calls(),
                ElementsAre(Call("MIDASgetPlayStatus", {Library.LastPlayHandle()})));
    EXPECT_EQ(Player.GetPosition(), 4);
    EXPECT_EQ(Player.GetRow(), 10);
    EXPECT_EQ(Player.GetCurrentIndex(), 0);
    EXPECT_TRUE(Player.HasState(psPlaying));
}

// One row of the song-end table: list size, starting index, the direction and wrap set on the
// player, the index current after the end, and whether a new play starts.
struct SongEndCase {
    const char* label;
    int count;
    int start;
    AdvanceDirection direction;
    AdvanceWrap wrap;
    int expectedIndex;
    bool playsOn;
};

class SongEndTest : public PlayerTest, public testing::WithParamInterface<SongEndCase> {};

TEST_P(SongEndTest, TheEndOfASongFollowsThePlayMode) {
    const SongEndCase& c = GetParam();
    AddEntries(c.count);
    Player.SetAutoDirection(c.direction);
    Player.SetWrapMode(c.wrap);
    Player.PlayAt(c.start);
    const MIDASmodulePlayHandle ended = Library.LastPlayHandle();
    // Position 19 with one loop counts as the end of the song for this play.
    Library.SetPlayStatus(ended, Status(19, 0, 0, 1));
    Library.ClearCalls();

    Player.Poll();
    EXPECT_EQ(Player.GetCurrentIndex(), c.expectedIndex);
    EXPECT_EQ(Player.HasState(psPlaying), c.playsOn);
    EXPECT_THAT(Library.Calls(), Contains(Call("MIDASstopModule", {ended})));
    if (c.playsOn) {
        // A new play ends with its volume and status calls, so the section call is the third from
        // last, on the newest module handle.
        EXPECT_EQ(Library.Calls().end()[-3],
                  Call("MIDASplayModuleSection", {Library.LastModuleHandle(), 0, 19, 0, 1}));
    } else {
        EXPECT_THAT(Library.Calls(), Not(Contains(testing::StartsWith("MIDASplayModuleSection"))));
    }
}

// The cases traced: from index 2 of 3, adNext with wmClampStop stays at 2 and stops, while wmWrap
// goes to 0. From index 0, adPrevious with wmWrap goes to 2. adSame replays 1. A single wrapped
// entry plays itself again.
INSTANTIATE_TEST_SUITE_P(
    Engine, SongEndTest,
    testing::Values(SongEndCase{"ForwardToTheNext", 3, 1, adNext, wmClampStop, 2, true},
                    SongEndCase{"ForwardStopsAfterTheLast", 3, 2, adNext, wmClampStop, 2, false},
                    SongEndCase{"ForwardRepeatsTheList", 3, 2, adNext, wmWrap, 0, true},
                    SongEndCase{"BackwardToThePrevious", 3, 1, adPrevious, wmClampStop, 0, true},
                    SongEndCase{"BackwardStopsAfterTheFirst", 3, 0, adPrevious, wmClampStop, 0,
                                false},
                    SongEndCase{"BackwardRepeatsTheList", 3, 0, adPrevious, wmWrap, 2, true},
                    SongEndCase{"RepeatOnePlaysItAgain", 3, 1, adSame, wmClampStop, 1, true},
                    SongEndCase{"OneEntryRepeatedPlaysItAgain", 1, 0, adNext, wmWrap, 0, true}),
    ByLabel());

TEST_F(EngineTest, InstrumentNamesComeRawFromTheLoadedModule) {
    // Without a loaded module the answer is empty and the library is not asked.
    EXPECT_EQ(Player.GetInstrumentName(0), "");
    AddEntries(1);
    EXPECT_EQ(Player.GetInstrumentName(0), "");
    EXPECT_THAT(Library.Calls(), IsEmpty());

    Library.DefaultModule().instrumentNames = {"Bass \x82", std::string(40, 'x')};
    Player.PlayAt(0);
    Library.ClearCalls();
    EXPECT_EQ(Player.GetInstrumentName(0), "Bass \x82");
    // Names are cut to 31 characters, so the 40 x's come back as 31. Unlike titles, names are not
    // converted from code page 437, so "\x82" stays as it is.
    EXPECT_EQ(Player.GetInstrumentName(1), std::string(31, 'x'));
    // An index past the module's names still asks the library and answers empty.
    EXPECT_EQ(Player.GetInstrumentName(2), "");
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASgetInstrumentInfo(1,0)", "MIDASgetInstrumentInfo(1,1)",
                            "MIDASgetInstrumentInfo(1,2)"));
}

// The pattern texts are asked once per pattern, width and loaded module, and forgotten with the
// module; the heard status and the levels are answered only while playing.
TEST_F(EngineTest, PatternTextsAreKeptPerLoadedModuleAndWidth) {
    // The library is set to hand back this text whenever the player asks for a pattern text.
    PatternText text{2, 1, 3, "C-5..."};
    Library.SetPatternText(text);
    EXPECT_EQ(Player.GetPatternText(0, 0), nullptr); // nothing loaded
    AddEntries(2);
    Player.PlayAt(0);
    const std::uint32_t serial = Player.GetLoadSerial();
    const int asked = Library.PatternTextRequests();

    const PatternText* first = Player.GetPatternText(3, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Cell(1, 0), "...");
    // A second request for pattern 3 at width 0 returns the same cached object without asking the
    // library again.
    EXPECT_EQ(Player.GetPatternText(3, 0), first);
    EXPECT_EQ(Library.PatternTextRequests(), asked + 1);
    // Pattern numbers outside 0..numPatterns-1 answer null without asking the library.
    EXPECT_EQ(Player.GetPatternText(-1, 0), nullptr);
    EXPECT_EQ(Player.GetPatternText(Player.GetNumPatterns(), 0), nullptr);
    EXPECT_EQ(Library.PatternTextRequests(), asked + 1);
    ASSERT_NE(Player.GetPatternText(3, 6), nullptr); // another width asks again
    EXPECT_EQ(Library.PatternTextRequests(), asked + 2);

    MIDASplayStatus heard{};
    Library.SetPlayStatus(Library.LastPlayHandle(), Status(1, 3, 9, 0));
    EXPECT_TRUE(Player.GetHeardStatus(std::chrono::steady_clock::now(), &heard));
    EXPECT_EQ(heard.row, 9u);

    // A new load changes the load serial, which drops the cached texts, so pattern 3 at width 6 is
    // asked again.
    Player.PlayAt(1); // another title: asked afresh
    EXPECT_NE(Player.GetLoadSerial(), serial);
    ASSERT_NE(Player.GetPatternText(3, 6), nullptr);
    EXPECT_EQ(Library.PatternTextRequests(), asked + 3);

    Player.Stop();
    // Once stopped, no heard status is answered and the levels call fills no channels.
    EXPECT_FALSE(Player.GetHeardStatus(std::chrono::steady_clock::now(), &heard));
    float levels[4] = {};
    EXPECT_EQ(Player.GetChannelLevels(levels, 4), 0);
    Player.UnloadCurrent();
    // Unloading leaves no module, so no text is answered even for a pair asked before.
    EXPECT_EQ(Player.GetPatternText(3, 6), nullptr);
}

TEST_F(EngineTest, GettersAnswerZeroWithoutCurrentEntry) {
    AddEntries(1);
    Player.PlayAt(0);
    Library.SetPlayStatus(2, Status(4, 5, 6, 0));
    Player.Poll();
    ASSERT_EQ(Player.GetPosition(), 4);
    // Removing the current entry leaves none current, and every getter then answers 0 even though
    // a status was read.
    Player.RemoveAt(0);
    for (int value :
         {Player.GetPosition(), Player.GetPattern(), Player.GetRow(), Player.GetSongLength(),
          Player.GetNumPatterns(), Player.GetNumInstruments(), Player.GetNumChannels()})
        EXPECT_EQ(value, 0);
}

// One row of the play-end table: how the play of entry 0 is ended, the state afterwards, and the
// index current afterwards.
struct PlayEndCase {
    const char* label;
    // Ends the play of entry 0 without reading a new play status.
    void (*end)(lpMIDASPlayer& player, RecordingSoundLibrary& library);
    int state;
    int currentIndex;
};

class PlayEndTest : public PlayerTest, public testing::WithParamInterface<PlayEndCase> {};

TEST_P(PlayEndTest, NothingOfAnEndedPlayIsAnswered) {
    AddEntries(2);
    Player.PlayAt(0);
    Library.SetPlayStatus(Library.LastPlayHandle(), Status(4, 5, 6, 0));
    Player.Poll();
    ASSERT_EQ(Player.GetPosition(), 4);

    // Whatever ended the play, the position, pattern and row read earlier (4, 5, 6) must no longer
    // be answered.
    GetParam().end(Player, Library);
    EXPECT_EQ(Player.GetState(), GetParam().state);
    EXPECT_EQ(Player.GetCurrentIndex(), GetParam().currentIndex);
    EXPECT_EQ(Player.GetPosition(), 0);
    EXPECT_EQ(Player.GetPattern(), 0);
    EXPECT_EQ(Player.GetRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PlayEndTest,
    testing::Values(PlayEndCase{"Stop", [](lpMIDASPlayer& p, RecordingSoundLibrary&) { p.Stop(); },
                                psLoaded, 0},
                    PlayEndCase{"Unload",
                                [](lpMIDASPlayer& p, RecordingSoundLibrary&) { p.UnloadCurrent(); },
                                0, 0},
                    PlayEndCase{"LoadWhosePlayIsRefused",
                                [](lpMIDASPlayer& p, RecordingSoundLibrary& library) {
                                    library.SetPlayFails(true);
                                    p.PlayAt(1);
                                },
                                psLoaded, 1},
                    PlayEndCase{"FailedLoad",
                                [](lpMIDASPlayer& p, RecordingSoundLibrary& library) {
                                    library.FailLoad("/mods/1.mod");
                                    p.PlayAt(1);
                                },
                                0, 1},
                    PlayEndCase{"LoadWithoutPlay",
                                [](lpMIDASPlayer& p, RecordingSoundLibrary&) {
                                    // Entry 1 is now the only one, at index 0, so the clamped
                                    // advance loads it without playing it.
                                    p.RemoveAt(0);
                                    // No entry is current: the last one is loaded, and clamped, not
                                    // played.
                                    p.Advance(adSame, wmClampStop);
                                },
                                psLoaded, 0}),
    ByLabel());

// The traced states fix the bit values psLoaded = 1, psPlaying = 2 and psPaused = 4. Loaded then
// paused gives 5, adding playing gives 7, clearing loaded gives 6, clearing paused and playing
// gives 0, and all three together give 7.
TEST_F(EngineTest, StateBitsAreSetAndClearedOneByOne) {
    const struct {
        bool on;
        PlayStateFlag bits;
        int state;
    } steps[] = {{true, psLoaded, 1},
                 {true, psPaused, 5},
                 {true, psPlaying, 7},
                 {false, psLoaded, 6},
                 {false, psPaused | psPlaying, 0},
                 {true, psLoaded | psPaused | psPlaying, 7}};
    for (const auto& step : steps) {
        Player.ChangeState(step.on, step.bits);
        EXPECT_EQ(Player.GetState(), step.state);
    }
    // HasState needs every bit asked for, so once paused is cleared the pair fails while loaded
    // alone passes. An empty set is always held.
    EXPECT_TRUE(Player.HasState(psLoaded | psPaused));
    Player.ChangeState(false, psPaused);
    EXPECT_FALSE(Player.HasState(psLoaded | psPaused));
    EXPECT_TRUE(Player.HasState(psLoaded));
    EXPECT_TRUE(Player.HasState(PlayStateFlag{}));
}

TEST_F(EngineTest, EveryLoadAttemptMarksTheTitleChanged) {
    Library.FailLoad(PathOf(1));
    AddEntries(2);
    EXPECT_FALSE(Player.TakeTitleChanged());
    Player.PlayAt(0);
    EXPECT_TRUE(Player.TakeTitleChanged());
    EXPECT_FALSE(Player.TakeTitleChanged());
    Player.Stop();
    // Play on a module that is still loaded starts it without a load, so the title flag stays
    // clear.
    Player.Play(0); // the module is still loaded: no load
    EXPECT_FALSE(Player.TakeTitleChanged());
    Player.PlayAt(1); // fails to load
    EXPECT_TRUE(Player.TakeTitleChanged());
    // At the last entry with wmClampStop no other entry is loaded, so nothing is marked.
    Player.Advance(adNext, wmClampStop); // clamped at the last entry: no load
    EXPECT_FALSE(Player.TakeTitleChanged());
}

} // namespace
