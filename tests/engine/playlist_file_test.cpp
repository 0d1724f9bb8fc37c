/*
 * Checks how lpMIDASPlayer writes its list to a playlist file and reads one back, and checks the
 * free functions WhyNotAPlaylistFile and SpareListFileName. Entries go in through AddEntry,
 * SetListFile names the target, and WriteList writes each entry as 'path','name' followed by CR CR
 * LF. ReadList parses such lines and appends every path not yet listed. Reading is all or nothing:
 * WhyNotAPlaylistFile gives the same verdict that ReadList returns, and a refused file adds no
 * entries. A failed write must leave the old file's bytes and the folder's contents as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/playlist_file.h"
#include "engine_test_support.h"
#include "support/as_normal_user.h"
#include "support/file_size_limit.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Entry = std::pair<std::string, std::string>;

namespace {

// Masking with 07777 drops the file-type bits, so the result compares directly with octal modes
// such as 0600.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class PlaylistFileTest : public PlayerTest {
protected:
    // A second player that reads what the first one wrote.
    std::vector<Entry> ReadBack(const std::string& file) {
        // A fresh library and player keep Player's own entries out of the result, so only the
        // file's content is seen.
        RecordingSoundLibrary library;
        lpMIDASPlayer reader(library);
        reader.ReadList(file);
        std::vector<Entry> result;
        for (const auto& entry : reader.GetList())
            result.emplace_back(entry->GetPath(), entry->GetModuleName());
        return result;
    }

    TempFolder Folder;
};

// Apostrophes and high bytes inside paths and names are written as they stand, with no escaping;
// the line format alone has to carry them.
TEST_F(PlaylistFileTest, WriteListWritesOneExactLinePerEntry) {
    Player.AddEntry("c:\\mods\\tune.xm", "My Tune");
    Player.AddEntry("/home/u/it's.mod", "No track info available");
    Player.AddEntry("/m/\xC3\xA9t\xC3\xA9.s3m", "'quoted', \xC3\xA9");
    const std::string file = Folder / "list.VPL";
    Player.SetListFile(file);

    const FileWriteResult result = Player.WriteList();
    // On success, ok is true and the error text is empty.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.error, "");
    // Each line is the path and the name, each wrapped in apostrophes and joined by a comma. For
    // example "My Tune" under c:\mods\tune.xm gives 'c:\mods\tune.xm','My Tune' and then CR CR LF.
    EXPECT_EQ(ReadBytes(file), "'c:\\mods\\tune.xm','My Tune'\r\r\n"
                               "'/home/u/it's.mod','No track info available'\r\r\n"
                               "'/m/\xC3\xA9t\xC3\xA9.s3m',''quoted', \xC3\xA9'\r\r\n");
    // A newly created file gets 0644 minus the umask. With umask 022 that is 0644; with 077 it is
    // 0600.
    EXPECT_EQ(ModeOf(file), 0644 & ~CurrentUmask());
    // Only the list itself is in the folder: no helper or backup file is left beside it.
    EXPECT_THAT(Folder.FileNames(), ElementsAre("list.VPL"));
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(PlaylistFileTest, WhatWriteListWritesReadsBackTheSame) {
    // i % 7 spreads the entries over seven folders, and i keeps every path distinct. Every third
    // name is empty. For example, i = 10 gives name "Name ' 10'" and i = 9 gives "".
    for (int i = 0; i < 1000; ++i)
        Player.AddEntry("/mods/d" + std::to_string(i % 7) + "/\xE4\xF6'" + std::to_string(i) +
                            ".xm",
                        i % 3 == 0 ? "" : "Name ' " + std::to_string(i) + "'");
    const std::string file = Folder / "round.VPL";
    Player.SetListFile(file);
    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_EQ(ReadBack(file), Entries());
}

// A file's bytes, what a reader makes of them, and why it is no playlist file (null: it is one).
struct ReadCase {
    const char* label;
    // The bytes are written verbatim and may hold NUL, so they are kept in a std::string rather
    // than a C string.
    std::string bytes;
    std::vector<Entry> entries;
    const char* refusal = nullptr;
};

// Test names carry the label; the bytes themselves show in a failure's message.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class ReadListTest : public PlaylistFileTest, public testing::WithParamInterface<ReadCase> {};

// Reading and the check before opening follow one rule: a file is read whole, or not at all.
TEST_P(ReadListTest, ReadsPlaylistFilesAndRefusesEverythingElse) {
    const std::string file = Folder / "in.VPL";
    WriteBytes(file, GetParam().bytes);
    const char* refusal = GetParam().refusal;
    // The refusal text is compared exactly, so it must name the same line number or reason.
    EXPECT_EQ(WhyNotAPlaylistFile(file),
              refusal ? std::optional<std::string>(refusal) : std::optional<std::string>());
    // ReadList returns the same verdict as the check, whether it is accepted (nullopt) or a
    // reason.
    EXPECT_EQ(Player.ReadList(file), WhyNotAPlaylistFile(file));
    // A refused file leaves the list empty; entry lines found before the bad line are not kept
    // either.
    EXPECT_EQ(Entries(), GetParam().entries);
    // The file is adopted as the list file even when it is refused.
    EXPECT_EQ(Player.GetListFile(), file);
    // Reading never changes the file.
    EXPECT_EQ(ReadBytes(file), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    PlaylistFile, ReadListTest,
    testing::Values(
        ReadCase{"CrCrLfAsWritten",
                 "'a.mod','A'\r\r\n'b.mod','B'\r\r\n",
                 {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"LfOnly", "'a.mod','A'\n'b.mod','B'\n", {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"CrLf", "'a.mod','A'\r\n'b.mod','B'\r\n", {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"LastLineWithoutLineFeed",
                 "'a.mod','A'\r\r\n'b.mod','B'",
                 {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"SeparatorInsideThePathSplitsAtTheFirst",
                 "'/x/a','b.mod','Name'\r\r\n",
                 {{"/x/a", "b.mod','Name"}}},
        ReadCase{"ApostrophesInsideTheFieldsStay",
                 "'/m/it's.mod',''quoted', \xC3\xA9'\r\r\n",
                 {{"/m/it's.mod", "'quoted', \xC3\xA9"}}},
        ReadCase{"DuplicatePathKeepsTheFirstLine",
                 "'a.mod','First'\n'a.mod','Second'\n",
                 {{"a.mod", "First"}}},
        ReadCase{"BlankLinesAreSkipped", "\n\r\n'b.mod','B'\n\r\r\n\n", {{"b.mod", "B"}}},
        ReadCase{"EmptyModuleName", "'a.mod',''\n", {{"a.mod", ""}}},
        ReadCase{"EmptyPathAndName", "'',''\n", {{"", ""}}},
        ReadCase{"CarriageReturnsInsideALineAreDropped", "'a\r.mod','A\rB'\n", {{"a.mod", "AB"}}},
        ReadCase{"CarriageReturnsAloneDoNotEndLines", "'a','A'\r'b','B'\r", {{"a", "A''b','B"}}},
        ReadCase{"EmptyFile", "", {}}, ReadCase{"OnlyBlankLines", "\r\r\n\n\r", {}},
        // What is no playlist is read not at all, not even its entry lines.
        ReadCase{"ATextWithOneEntryLine",
                 "Dear diary,\n" + std::string(60000, 'x') + "\n'a.mod','A'\n",
                 {},
                 "line 1 is no playlist entry"},
        ReadCase{"ATextLineAmongEntries",
                 "'a.mod','A'\r\r\nrubbish\r\r\n'b.mod','B'\r\r\n",
                 {},
                 "line 2 is no playlist entry"},
        ReadCase{
            "MissingClosingApostrophe", "'a.mod','Title\r\r\n", {}, "line 1 is no playlist entry"},
        ReadCase{"MissingOpeningApostrophe", "a.mod','A'\n", {}, "line 1 is no playlist entry"},
        ReadCase{"NoSeparator", "'a.mod' 'A'\n", {}, "line 1 is no playlist entry"},
        ReadCase{"SeparatorEndingTheLine", "'a.mod','\n", {}, "line 1 is no playlist entry"},
        ReadCase{"SeparatorOverTheOpeningApostrophe", "','A'\n", {}, "line 1 is no playlist entry"},
        ReadCase{"ALoneApostrophe", "'a.mod','A'\n\n'\n", {}, "line 3 is no playlist entry"},
        ReadCase{
            "NulAfterTheEntries", std::string("'a.mod','A'\n\0", 13), {}, "it holds binary data"},
        ReadCase{
            "NulInsideAnEntry", std::string("'a\0.mod','A'\n", 13), {}, "it holds binary data"}),
    ByLabel());

// Files that cannot be read as text at all: only a missing file is a (new) playlist.
TEST_F(PlaylistFileTest, MissingFilesArePlaylistsUnreadableOnesAreNot) {
    // A missing file is accepted, since it can be adopted as a new list.
    EXPECT_EQ(WhyNotAPlaylistFile(Folder / "missing.VPL"), std::nullopt);
    std::filesystem::create_directory(Folder / "folder.VPL");
    EXPECT_EQ(WhyNotAPlaylistFile(Folder / "folder.VPL"),
              std::optional<std::string>("not a regular file"));
    // The folder case returns a reason, but the name is still taken as the list file.
    EXPECT_NE(Player.ReadList(Folder / "folder.VPL"), std::nullopt);
    EXPECT_EQ(Player.GetListFile(), Folder / "folder.VPL");

    const std::string locked = Folder / "locked.VPL";
    // With mode 0 on the file and 0755 on the folder, only the file's own mode can refuse the
    // open. The lambda returns whether its expectations held.
    WriteBytes(locked, "'a.mod','A'\r\r\n");
    ::chmod(locked.c_str(), 0);
    ::chmod(Folder.Path.c_str(), 0755);
    EXPECT_TRUE(HoldsAsNormalUser([&locked] {
        RecordingSoundLibrary library;
        lpMIDASPlayer reader(library);
        const std::optional<std::string> why = reader.ReadList(locked);
        // The open's errno text, here EACCES, becomes the verdict for both ReadList and
        // WhyNotAPlaylistFile.
        EXPECT_EQ(why, std::optional<std::string>(std::strerror(EACCES)));
        EXPECT_EQ(reader.GetCount(), 0);
        return why == std::optional<std::string>(std::strerror(EACCES)) &&
               WhyNotAPlaylistFile(locked) == why && reader.GetCount() == 0;
    }));
}

struct SpareCase {
    const char* label;
    std::string refused;              // in the folder
    std::vector<std::string> present; // names taken in the folder
    std::string expected;             // in the folder; empty: nothing
};

void PrintTo(const SpareCase& c, std::ostream* out) {
    *out << c.label;
}

class SpareNameTest : public PlaylistFileTest, public testing::WithParamInterface<SpareCase> {};

// The run's list goes beside the refused file, under the first free number.
TEST_P(SpareNameTest, TakesTheFirstFreeNumberBesideTheFile) {
    // Taken names are created as empty files, so only their presence matters.
    for (const std::string& name : GetParam().present)
        WriteBytes(Folder / name, "");
    // The third argument, 259, is the length limit the returned path must fit. The empty data
    // folder means no fallback folder is given.
    EXPECT_EQ(SpareListFileName(Folder / GetParam().refused, "", 259),
              std::optional<std::string>(Folder / GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    PlaylistFile, SpareNameTest,
    testing::Values(SpareCase{"First", "list.VPL", {"list.VPL"}, "list-1.VPL"},
                    SpareCase{"NextFree",
                              "list.VPL",
                              {"list.VPL", "list-1.VPL", "list-2.VPL", "list-4.VPL"},
                              "list-3.VPL"},
                    SpareCase{"LastDotEndsTheName", "my.old.list.txt", {}, "my.old.list-1.VPL"},
                    SpareCase{"NoExtension", "notes", {}, "notes-1.VPL"},
                    SpareCase{"ALeadingDotIsNoExtension", ".list", {}, ".list-1.VPL"},
                    SpareCase{
                        "OtherExtensionsDoNotCount", "a.VPL", {"a-1.vpl", "a-1.txt"}, "a-1.VPL"}),
    ByLabel());

// A dangling link takes its name: writing there would create a file elsewhere.
TEST_F(PlaylistFileTest, ASpareNameSkipsLinks) {
    // The link's target does not exist, yet its name still counts as taken.
    std::filesystem::create_symlink(Folder / "nowhere/x", Folder / "a-1.VPL");
    EXPECT_EQ(SpareListFileName(Folder / "a.VPL", "", 259),
              std::optional<std::string>(Folder / "a-2.VPL"));
}

// Where the spare name would not fit the settings field, the data folder takes the list.
TEST_F(PlaylistFileTest, ASpareNameThatDoesNotFitGoesToTheDataFolder) {
    const std::string data = Folder / "data";
    std::string deep = Folder / "";
    // The folder path is padded with 'd' up to 250 bytes. Adding "/list.VPL" (9 bytes) makes 259,
    // and "list-1.VPL" is 2 bytes longer, so 261 is over the limit.
    deep += std::string(250 - deep.size(), 'd');
    const std::string refused = deep + "/list.VPL"; // 259 bytes: list-1.VPL is 261
    ASSERT_EQ(refused.size(), 259u);
    EXPECT_EQ(SpareListFileName(refused, data, 259),
              std::optional<std::string>(data + "/list-1.VPL"));
    // Without a data folder there is nowhere else to go, so no name is returned.
    EXPECT_EQ(SpareListFileName(refused, "", 259), std::nullopt);
    // A long file name goes to the data folder under the program's own name.
    const std::string longName = Folder / (std::string(240, 'n') + ".VPL");
    EXPECT_EQ(SpareListFileName(longName, data, 259),
              std::optional<std::string>(data + "/vorKalin-1.VPL"));
    // "/vorKalin-1.VPL" is 15 bytes, and 250 + 15 = 265 exceeds 259, so even the data folder
    // cannot take it.
    EXPECT_EQ(SpareListFileName(longName, std::string(250, 'x'), 259), std::nullopt);
}

TEST_F(PlaylistFileTest, ReadListAppendsAndSkipsPathsThatArePresent) {
    Player.AddEntry("b.mod", "Kept");
    const std::string file = Folder / "in.VPL";
    WriteBytes(file, "'a.mod','A'\r\r\n'b.mod','B'\r\r\n'c.mod','C'\r\r\n");
    // b.mod is already listed, so its file line is skipped and "Kept" stays. The new entries
    // follow the existing one in file order.
    Player.ReadList(file);
    EXPECT_THAT(Entries(),
                ElementsAre(Entry{"b.mod", "Kept"}, Entry{"a.mod", "A"}, Entry{"c.mod", "C"}));
    EXPECT_EQ(Player.GetListFile(), file);
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(PlaylistFileTest, AMissingFileIsAdoptedAndCreatedByTheNextWrite) {
    Player.AddEntry("/a.mod", "A");
    const std::string file = Folder / "x.VPL";
    // Reading a missing file adopts its name, leaves the list unchanged and creates nothing on
    // disk.
    Player.ReadList(file);
    EXPECT_EQ(Player.GetCount(), 1);
    EXPECT_EQ(Player.GetListFile(), file);
    EXPECT_THAT(Folder.FileNames(), IsEmpty());

    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_EQ(ReadBytes(file), "'/a.mod','A'\r\r\n");
}

TEST_F(PlaylistFileTest, NoFileSpecReadsTheFileTheListAlreadyNames) {
    const std::string file = Folder / "named.VPL";
    WriteBytes(file, "'a.mod','A'\r\r\n");
    Player.SetListFile(file);
    // NoFileSpec stands for "no new name": the file already set is read and stays the list file.
    Player.ReadList(std::string(NoFileSpec));
    EXPECT_EQ(Player.GetListFile(), file);
    EXPECT_THAT(Entries(), ElementsAre(Entry{"a.mod", "A"}));
}

TEST_F(PlaylistFileTest, AnEmptyListGivesAnEmptyFile) {
    const std::string file = Folder / "empty.VPL";
    WriteBytes(file, "'old.mod','Old'\r\r\n");
    Player.SetListFile(file);
    // An empty list truncates the old file to zero bytes rather than deleting it.
    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(PlaylistFileTest, ReplacingAFileKeepsItsMode) {
    const std::string file = Folder / "private.VPL";
    WriteBytes(file, "old");
    ::chmod(file.c_str(), 0600);
    Player.AddEntry("/a.mod", "A");
    Player.SetListFile(file);
    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_EQ(ReadBytes(file), "'/a.mod','A'\r\r\n");
    // An existing file keeps its mode, here 0600, instead of getting the new-file default of 0644
    // minus the umask.
    EXPECT_EQ(ModeOf(file), 0600u);
}

// A playlist kept in a dotfile folder and linked from where the player looks for it.
TEST_F(PlaylistFileTest, WritingThroughASymbolicLinkReplacesTheLinkedFile) {
    std::filesystem::create_directories(Folder.Path / "music");
    std::filesystem::create_directories(Folder.Path / "dotfiles");
    const std::string real = Folder / "dotfiles/list.VPL";
    WriteBytes(real, "'/old.mod','Old'\r\r\n");
    const std::string link = Folder / "music/list.VPL";
    std::filesystem::create_symlink("../dotfiles/list.VPL", link);

    // ReadList through the link adopts the link's path as the list file.
    Player.ReadList(link);
    Player.AddEntry("/new.mod", "New");
    ASSERT_TRUE(Player.WriteList().ok);
    // The link itself stays a link; only the file it points to gets the new bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "'/old.mod','Old'\r\r\n'/new.mod','New'\r\r\n");
    // The dotfiles folder still holds only the one list, with no helper file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path / "dotfiles"), {}), 1);
}

// Any name the file system takes can be written, even one of 255 bytes.
TEST_F(PlaylistFileTest, TheLongestLegalNameCanBeWritten) {
    // 251 bytes plus ".VPL" gives 255, so any helper file the write uses cannot be named by
    // lengthening this name.
    const std::string file = Folder / (std::string(251, 'n') + ".VPL");
    Player.AddEntry("/a.mod", "A");
    Player.SetListFile(file);
    const FileWriteResult result = Player.WriteList();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadBytes(file), "'/a.mod','A'\r\r\n");
}

// Old file bytes and the folder's content must survive every failed write.
class FailedWriteTest : public PlaylistFileTest {
protected:
    void SetUp() override {
        // 200 entries make the new list far larger than the old file and than the 64-byte limit
        // below.
        AddEntries(200);
        WriteBytes(Old, OldBytes);
    }
    void ExpectNothingChanged() {
        // The old file's bytes and the folder's single entry are checked after every failed write.
        EXPECT_EQ(ReadBytes(Old), OldBytes);
        EXPECT_THAT(Folder.FileNames(), ElementsAre("old.VPL"));
    }

    const std::string Old = Folder / "old.VPL";
    const std::string OldBytes = "'/kept.mod','Kept'\r\r\n";
};

TEST_F(FailedWriteTest, AFullDiskLeavesTheOldFileAndReportsWhy) {
    Player.SetListFile(Old);
    FileWriteResult result;
    {
        // The limit lasts only for this scope, so the checks after it run without it. Writing past
        // 64 bytes fails with EFBIG.
        FileSizeLimit limit(64);
        result = Player.WriteList();
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::strerror(EFBIG));
    ExpectNothingChanged();
}

TEST_F(FailedWriteTest, AFileInAMissingFolderIsReported) {
    // The old file is not the target here; it must still survive untouched beside the failed
    // write.
    Player.SetListFile(Folder / "missing/list.VPL");
    const FileWriteResult result = Player.WriteList();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::strerror(ENOENT));
    ExpectNothingChanged();
}

TEST_F(FailedWriteTest, AFolderInThePlaceOfTheFileIsReported) {
    std::filesystem::create_directory(Folder / "dir.VPL");
    std::filesystem::create_directory(Folder / "dir.VPL/inside");
    Player.SetListFile(Folder / "dir.VPL");
    const FileWriteResult result = Player.WriteList();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The folder and what is inside it survive the failed write; they are removed afterwards so
    // ExpectNothingChanged sees only old.VPL.
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "dir.VPL/inside"));
    std::filesystem::remove_all(Folder / "dir.VPL");
    ExpectNothingChanged();
}

TEST_F(FailedWriteTest, AFolderWithoutWritePermissionIsReported) {
    ::chmod(Folder.Path.c_str(), 0555);
    Player.SetListFile(Old);
    EXPECT_TRUE(HoldsAsNormalUser([this] {
        const FileWriteResult result = Player.WriteList();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, std::strerror(EACCES));
        return !result.ok && result.error == std::strerror(EACCES);
    }));
    ::chmod(Folder.Path.c_str(), 0755);
    ExpectNothingChanged();
}

} // namespace
