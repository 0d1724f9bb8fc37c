/*
 * Checks the in-memory list of lpMIDASPlayer and the Playlist value it keeps. Entries are added,
 * looked up by exact path, by exact name or by address, and removed by index, path, name or
 * address. A path index sits beside the list, and each test checks that it agrees with the list
 * after every change. RecordingSoundLibrary records every library call, so tests can assert which
 * list operations stop, free or load modules and which leave the library untouched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_test_support.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Entry = std::pair<std::string, std::string>;

namespace {

class PlaylistTest : public PlayerTest {};

// Paths are compared as exact bytes, so letter case matters. A duplicate returns null and leaves
// the first entry's name as it was.
TEST_F(PlaylistTest, AddEntryAppendsAndRefusesAPresentPathByExactBytes) {
    lpDMM* first = Player.AddEntry("c:\\a.mod", "First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), "c:\\a.mod");
    EXPECT_EQ(Player.AddEntry("c:\\a.mod", "Second"), nullptr);
    EXPECT_EQ(first->GetModuleName(), "First");
    // Another letter case is another path.
    lpDMM* upper = Player.AddEntry("C:\\A.MOD", "Upper");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(Player.EntryAt(1), upper);
    EXPECT_THAT(Entries(), ElementsAre(Entry{"c:\\a.mod", "First"}, Entry{"C:\\A.MOD", "Upper"}));
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

// Any index outside 0 to count-1 gives null, including -1, the count itself and NoEntryIndex.
TEST_F(PlaylistTest, EntryAtAnswersOnlyInsideTheList) {
    AddEntries(3);
    EXPECT_EQ(Player.EntryAt(-1), nullptr);
    EXPECT_EQ(Player.EntryAt(3), nullptr);
    EXPECT_EQ(Player.EntryAt(NoEntryIndex), nullptr);
    EXPECT_EQ(Player.EntryAt(2)->GetPath(), PathOf(2));
}

// AddEntries(i) names each entry "Tune i" with path PathOf(i). Entry 3 is renamed "Tune 1" so two
// entries match, and the one at index 1, first in list order, wins. Name and path lookups are
// case-sensitive.
TEST_F(PlaylistTest, LookupsYieldTheFirstMatchInListOrder) {
    EXPECT_EQ(Player.IndexOf(nullptr), -1);
    lpDMM loose(PathOf(1), "anything");
    EXPECT_EQ(Player.IndexOf(&loose), -1); // empty list
    AddEntries(4);
    Player.EntryAt(3)->SetModuleName("Tune 1");

    EXPECT_EQ(Player.FindByName("Tune 1"), Player.EntryAt(1));
    EXPECT_EQ(Player.FindByName("tune 1"), nullptr);
    EXPECT_EQ(Player.FindByPath(PathOf(2)), Player.EntryAt(2));
    EXPECT_EQ(Player.FindByPath("/MODS/2.MOD"), nullptr);
    EXPECT_EQ(Player.IndexOf(Player.EntryAt(3)), 3);
    // An entry outside the list is compared by address only, never followed to its path.
    EXPECT_EQ(Player.IndexOf(&loose), -1);
    lpDMM stranger("/elsewhere.mod", "Tune 1");
    EXPECT_EQ(Player.IndexOf(&stranger), -1);
}

// A window may still hold an entry that was removed meanwhile: handing it back must neither
// read the freed entry (the sanitizer build reports any such read) nor act on another entry.
TEST_F(PlaylistTest, ARemovedEntryIsNeverFollowed) {
    AddEntries(3);
    const lpDMM* gone = Player.EntryAt(1);
    Player.RemoveAt(1);
    // The freed pointer is only compared against listed addresses, so it gets -1.
    EXPECT_EQ(Player.IndexOf(gone), -1);
    // Remove of an unlisted pointer does nothing, so the count stays 2.
    Player.Remove(gone);
    EXPECT_EQ(Player.GetCount(), 2);
}

struct RemoveCase {
    const char* label;
    void (*remove)(lpMIDASPlayer&);
    // remaining lists original indexes; entry 3 keeps its renamed name "Tune 1".
    std::vector<int> remaining; // original indexes left, in order
};

class RemoveTest : public PlayerTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, RemovesExactlyTheLookedUpEntry) {
    AddEntries(4);
    Player.EntryAt(3)->SetModuleName("Tune 1"); // a second entry named "Tune 1"
    GetParam().remove(Player);
    std::vector<Entry> expected;
    for (int i : GetParam().remaining)
        expected.emplace_back(PathOf(i), i == 3 ? "Tune 1" : "Tune " + std::to_string(i));
    EXPECT_EQ(Entries(), expected);
    EXPECT_THAT(Library.Calls(), IsEmpty());
    // The index of paths stays consistent: removed paths can come back, present ones cannot.
    for (int i = 0; i < 4; ++i) {
        const bool present = std::find(GetParam().remaining.begin(), GetParam().remaining.end(),
                                       i) != GetParam().remaining.end();
        EXPECT_EQ(Player.FindByPath(PathOf(i)) != nullptr, present) << i;
        EXPECT_EQ(Player.AddEntry(PathOf(i), "again") != nullptr, !present) << i;
    }
}

// Indexes outside the list, paths that differ in case, and missing names are no-ops. RemoveByName
// drops only the first match. Remove works by address, so a separate entry carrying a listed path
// removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Playlist, RemoveTest,
    testing::Values(
        RemoveCase{"RemoveAtMiddle", [](lpMIDASPlayer& p) { p.RemoveAt(1); }, {0, 2, 3}},
        RemoveCase{"RemoveAtFirst", [](lpMIDASPlayer& p) { p.RemoveAt(0); }, {1, 2, 3}},
        RemoveCase{"RemoveAtLast", [](lpMIDASPlayer& p) { p.RemoveAt(3); }, {0, 1, 2}},
        RemoveCase{"RemoveAtMinusOne", [](lpMIDASPlayer& p) { p.RemoveAt(-1); }, {0, 1, 2, 3}},
        RemoveCase{"RemoveAtCount", [](lpMIDASPlayer& p) { p.RemoveAt(4); }, {0, 1, 2, 3}},
        RemoveCase{
            "RemoveByPath", [](lpMIDASPlayer& p) { p.RemoveByPath("/mods/2.mod"); }, {0, 1, 3}},
        RemoveCase{"RemoveByPathMissing",
                   [](lpMIDASPlayer& p) { p.RemoveByPath("/mods/2.MOD"); },
                   {0, 1, 2, 3}},
        RemoveCase{"RemoveByNameTakesTheFirst",
                   [](lpMIDASPlayer& p) { p.RemoveByName("Tune 1"); },
                   {0, 2, 3}},
        RemoveCase{"RemoveByNameMissing",
                   [](lpMIDASPlayer& p) { p.RemoveByName("Tune 9"); },
                   {0, 1, 2, 3}},
        RemoveCase{"RemoveNull", [](lpMIDASPlayer& p) { p.Remove(nullptr); }, {0, 1, 2, 3}},
        RemoveCase{"RemoveLooseEntryWithAListedPath",
                   [](lpMIDASPlayer& p) {
                       const lpDMM loose("/mods/0.mod", "other");
                       p.Remove(&loose);
                   },
                   {0, 1, 2, 3}},
        RemoveCase{"RemoveLooseEntryNotInList",
                   [](lpMIDASPlayer& p) {
                       const lpDMM loose("/mods/9.mod", "Tune 1");
                       p.Remove(&loose);
                   },
                   {0, 1, 2, 3}},
        RemoveCase{"ClearList", [](lpMIDASPlayer& p) { p.ClearList(); }, {}}),
    ByLabel());

TEST_F(PlaylistTest, RemovingAnEntryBeforeTheCurrentOneKeepsItCurrent) {
    AddEntries(5);
    Player.PlayAt(4);
    lpDMM* current = Player.GetCurrent();
    Library.ClearCalls();

    // The current entry moves from index 4 to 3 but stays the same object, still loaded and
    // playing, with no library calls.
    Player.RemoveAt(2);
    EXPECT_EQ(Player.GetCurrent(), current);
    EXPECT_EQ(Player.GetCurrentIndex(), 3);
    EXPECT_EQ(Player.EntryAt(2)->GetPath(), PathOf(3));
    EXPECT_TRUE(Player.HasState(psLoaded | psPlaying));
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(PlaylistTest, RemovingTheCurrentEntryStopsAndFreesItsModule) {
    AddEntries(3);
    Player.PlayAt(1);
    const MIDASmodule module = Library.LastModuleHandle();
    const MIDASmodulePlayHandle play = Library.LastPlayHandle();
    Library.ClearCalls();

    // Removing the entry being played stops it and then frees its module, using the handles from
    // PlayAt, in that order.
    Player.RemoveAt(1);
    EXPECT_THAT(Library.Calls(), ElementsAre("MIDASstopModule(" + std::to_string(play) + ")",
                                             "MIDASfreeModule(" + std::to_string(module) + ")"));
    EXPECT_EQ(Player.GetCurrent(), nullptr);
    EXPECT_EQ(Player.GetCurrentName(), "");
    EXPECT_EQ(Player.GetCurrentPath(), "");
    EXPECT_EQ(Player.GetCurrentIndex(), NoEntryIndex);
    // State 0 means neither loaded nor playing once the current entry is gone.
    EXPECT_EQ(Player.GetState(), 0);
    EXPECT_EQ(Player.GetCount(), 2);
    EXPECT_EQ(Library.LiveModuleCount(), 0);
}

TEST_F(PlaylistTest, ClearListLeavesNoCurrentEntryAndDoesNotTouchTheLibrary) {
    AddEntries(3);
    Player.PlayAt(2);
    Library.ClearCalls();
    // ClearList forgets the current entry without unloading it, so psLoaded stays and no library
    // call is made.
    Player.ClearList();
    EXPECT_EQ(Player.GetCount(), 0);
    EXPECT_EQ(Player.GetCurrent(), nullptr);
    EXPECT_EQ(Player.GetCurrentIndex(), NoEntryIndex);
    EXPECT_THAT(Library.Calls(), IsEmpty());
    EXPECT_TRUE(Player.HasState(psLoaded)); // the caller unloads first when it must
}

TEST_F(PlaylistTest, CurrentIndexWithoutCurrentEntryIsTheNoEntryIndex) {
    // NoEntryIndex is the largest int, 0x7FFFFFFF, and not -1.
    EXPECT_EQ(NoEntryIndex, 0x7FFFFFFF);
    EXPECT_EQ(Player.GetCurrentIndex(), NoEntryIndex);
    AddEntries(2);
    EXPECT_EQ(Player.GetCurrentIndex(), NoEntryIndex);
    Player.PlayAt(1);
    EXPECT_EQ(Player.GetCurrentIndex(), 1);
    EXPECT_EQ(Player.GetCurrentPath(), PathOf(1));
}

TEST_F(PlaylistTest, ReadModuleNameTakesTheTitleOverAndLeavesTheEngineAlone) {
    RecordingSoundLibrary::Module module;
    module.title = "Caf\x82 \xAB"; // code page 437: e with acute, one half
    Library.SetModule("/mods/title.mod", module);
    Library.FailLoad("/mods/broken.mod");
    AddEntries(2);
    lpDMM* titled = Player.AddEntry("/mods/title.mod", "From the playlist");
    lpDMM* broken = Player.AddEntry("/mods/broken.mod", "From the playlist");
    Player.PlayAt(0);
    const int state = Player.GetState();
    Library.ClearCalls();

    // Each call loads the entry's file on its own, apart from the player's current module.
    titled->ReadModuleName(Library);
    broken->ReadModuleName(Library);

    EXPECT_EQ(titled->GetModuleName(), "Caf\xC3\xA9 \xC2\xBD");
    // A load that fails leaves this fixed text as the name. Nothing was loaded, so no free call
    // follows.
    EXPECT_EQ(broken->GetModuleName(), "No track info available");
    const std::string handle = std::to_string(Library.LastModuleHandle());
    EXPECT_THAT(Library.Calls(),
                ElementsAre("MIDASloadModule(/mods/title.mod)",
                            "MIDASgetModuleInfo(" + handle + ")", "MIDASfreeModule(" + handle + ")",
                            "MIDASloadModule(/mods/broken.mod)"));
    EXPECT_EQ(Player.GetCurrent(), Player.EntryAt(0));
    EXPECT_EQ(Player.GetState(), state);
    // The one live module is the one PlayAt(0) loaded; ReadModuleName frees its own.
    EXPECT_EQ(Library.LiveModuleCount(), 1);
}

TEST_F(PlaylistTest, AHundredThousandEntriesKeepTheLookupsExact) {
    constexpr int Count = 100000;
    auto path = [](int i) {
        return "/home/user/mods/dir" + std::to_string(i % 1000) + "/tune" + std::to_string(i) +
               ".xm";
    };
    for (int i = 0; i < Count; ++i)
        ASSERT_NE(Player.AddEntry(path(i), "Name " + std::to_string(i % 10)), nullptr) << i;
    ASSERT_EQ(Player.GetCount(), Count);

    for (int i : {0, 1, 4999, 50000, Count - 1}) {
        EXPECT_EQ(Player.AddEntry(path(i), "dup"), nullptr) << i;
        EXPECT_EQ(Player.FindByPath(path(i)), Player.EntryAt(i)) << i;
        EXPECT_EQ(Player.IndexOf(Player.EntryAt(i)), i);
    }
    EXPECT_EQ(Player.GetCount(), Count);
    EXPECT_EQ(Player.FindByName("Name 7"), Player.EntryAt(7));

    // After removals the same lookups still answer by list order.
    Player.RemoveAt(7);
    Player.RemoveByPath(path(50000));
    // After index 7 is removed, index 17 shifts down to 16.
    EXPECT_EQ(Player.FindByName("Name 7"), Player.EntryAt(16));
    // path(50001) started at index 50001 and moves down by two, once for index 7 and once for
    // path(50000).
    EXPECT_EQ(Player.FindByPath(path(50001)), Player.EntryAt(49999));
    EXPECT_EQ(Player.FindByPath(path(50000)), nullptr);
    lpDMM* back = Player.AddEntry(path(50000), "back");
    ASSERT_NE(back, nullptr);
    // 100000 - 2 = 99998 entries remain, so the re-added path is appended at index 99998, which is
    // Count - 2.
    EXPECT_EQ(Player.IndexOf(back), Count - 2);
    const lpDMM loose(path(Count - 1), "loose");
    EXPECT_EQ(Player.IndexOf(&loose), -1);
}

TEST(PlaylistValue, AMovedPlaylistKeepsItsEntriesAndItsPathIndex) {
    Playlist from;
    lpDMM* first = from.Add("/mods/a.mod", "A");
    lpDMM* second = from.Add("/mods/b.mod", "B");

    // After the move, the same entry objects are listed (first is still at index 0), and the path
    // index came along with them.
    Playlist to = std::move(from);
    EXPECT_EQ(to.GetCount(), 2);
    EXPECT_EQ(to.EntryAt(0), first);
    EXPECT_EQ(to.FindByPath("/mods/b.mod"), second);
    EXPECT_EQ(to.Add("/mods/a.mod", "again"), nullptr);
    to.EraseAt(0);
    // EraseAt removes the path from the index as well, so a.mod is unknown, b.mod moves to index
    // 0, and a.mod can be added again at index 1.
    EXPECT_EQ(to.FindByPath("/mods/a.mod"), nullptr);
    EXPECT_EQ(to.IndexOf(second), 0);
    ASSERT_NE(to.Add("/mods/a.mod", "back"), nullptr);
    EXPECT_EQ(to.EntryAt(1)->GetModuleName(), "back");
}

} // namespace
