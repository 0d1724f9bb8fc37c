#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_test_support.h"
#include "support/as_normal_user.h"
#include "support/file_size_limit.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Entry = std::pair<std::string, std::string>;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class PlaylistFileTest : public PlayerTest {
protected:
    // A second player that reads what the first one wrote.
    std::vector<Entry> ReadBack(const std::string& file) {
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

TEST_F(PlaylistFileTest, WriteListWritesOneExactLinePerEntry) {
    Player.AddEntry("c:\\mods\\tune.xm", "My Tune");
    Player.AddEntry("/home/u/it's.mod", "No track info available");
    Player.AddEntry("/m/\xC3\xA9t\xC3\xA9.s3m", "'quoted', \xC3\xA9");
    const std::string file = Folder / "list.VPL";
    Player.SetListFile(file);

    const FileWriteResult result = Player.WriteList();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(ReadBytes(file), "'c:\\mods\\tune.xm','My Tune'\r\r\n"
                               "'/home/u/it's.mod','No track info available'\r\r\n"
                               "'/m/\xC3\xA9t\xC3\xA9.s3m',''quoted', \xC3\xA9'\r\r\n");
    EXPECT_EQ(ModeOf(file), 0644 & ~CurrentUmask());
    EXPECT_THAT(Folder.FileNames(), ElementsAre("list.VPL"));
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(PlaylistFileTest, WhatWriteListWritesReadsBackTheSame) {
    for (int i = 0; i < 1000; ++i)
        Player.AddEntry("/mods/d" + std::to_string(i % 7) + "/\xE4\xF6'" + std::to_string(i) +
                            ".xm",
                        i % 3 == 0 ? "" : "Name ' " + std::to_string(i) + "'");
    const std::string file = Folder / "round.VPL";
    Player.SetListFile(file);
    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_EQ(ReadBack(file), Entries());
}

struct ReadCase {
    const char* label;
    std::string bytes;
    std::vector<Entry> entries;
};

// Test names carry the label; the bytes themselves show in a failure's message.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class ReadListTest : public PlaylistFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadListTest, SplitsLinesAsWritten) {
    const std::string file = Folder / "in.VPL";
    WriteBytes(file, GetParam().bytes);
    EXPECT_EQ(ReadBack(file), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    PlaylistFile, ReadListTest,
    testing::Values(
        ReadCase{"CrCrLf", "'a.mod','A'\r\r\n'b.mod','B'\r\r\n", {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"LfOnly", "'a.mod','A'\n'b.mod','B'\n", {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"CrLf", "'a.mod','A'\r\n'b.mod','B'\r\n", {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{"LastLineWithoutLineFeed",
                 "'a.mod','A'\r\r\n'b.mod','B'",
                 {{"a.mod", "A"}, {"b.mod", "B"}}},
        ReadCase{
            "MissingClosingApostropheCutsTheName", "'a.mod','Title\r\r\n", {{"a.mod", "Titl"}}},
        ReadCase{"SeparatorInsideThePathSplitsAtTheFirst",
                 "'/x/a','b.mod','Name'\r\r\n",
                 {{"/x/a", "b.mod','Name"}}},
        ReadCase{"DuplicatePathKeepsTheFirstLine",
                 "'a.mod','First'\n'a.mod','Second'\n",
                 {{"a.mod", "First"}}},
        ReadCase{"LinesWithoutSeparatorAreSkipped",
                 "\n\r\nrubbish\n'a.mod' 'A'\n'b.mod','B'\n\n",
                 {{"b.mod", "B"}}},
        ReadCase{"SeparatorEndingTheLineGivesAnEmptyName", "'a.mod','\n", {{"a.mod", ""}}},
        ReadCase{"CarriageReturnsInsideALineAreDropped", "'a\r.mod','A\rB'\n", {{"a.mod", "AB"}}},
        ReadCase{"FirstCharacterIsNotLookedAt", "Xa.mod','A'\n", {{"a.mod", "A"}}},
        ReadCase{"SeparatorAtTheLineStartGivesAnEmptyPath", "','A'\n", {{"", "A"}}},
        ReadCase{"CarriageReturnsAloneDoNotEndLines", "'a','A'\r'b','B'\r", {{"a", "A''b','B"}}},
        ReadCase{"EmptyFile", "", {}}),
    ByLabel());

TEST_F(PlaylistFileTest, ReadListAppendsAndSkipsPathsThatArePresent) {
    Player.AddEntry("b.mod", "Kept");
    const std::string file = Folder / "in.VPL";
    WriteBytes(file, "'a.mod','A'\r\r\n'b.mod','B'\r\r\n'c.mod','C'\r\r\n");
    Player.ReadList(file);
    EXPECT_THAT(Entries(),
                ElementsAre(Entry{"b.mod", "Kept"}, Entry{"a.mod", "A"}, Entry{"c.mod", "C"}));
    EXPECT_EQ(Player.GetListFile(), file);
    EXPECT_THAT(Library.Calls(), IsEmpty());
}

TEST_F(PlaylistFileTest, AMissingFileIsAdoptedAndCreatedByTheNextWrite) {
    Player.AddEntry("/a.mod", "A");
    const std::string file = Folder / "x.VPL";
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
    Player.ReadList(std::string(NoFileSpec));
    EXPECT_EQ(Player.GetListFile(), file);
    EXPECT_THAT(Entries(), ElementsAre(Entry{"a.mod", "A"}));
}

TEST_F(PlaylistFileTest, AnEmptyListGivesAnEmptyFile) {
    const std::string file = Folder / "empty.VPL";
    WriteBytes(file, "'old.mod','Old'\r\r\n");
    Player.SetListFile(file);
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

    Player.ReadList(link);
    Player.AddEntry("/new.mod", "New");
    ASSERT_TRUE(Player.WriteList().ok);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "'/old.mod','Old'\r\r\n'/new.mod','New'\r\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path / "dotfiles"), {}), 1);
}

// Any name the file system takes can be written, even one of 255 bytes.
TEST_F(PlaylistFileTest, TheLongestLegalNameCanBeWritten) {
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
        AddEntries(200);
        WriteBytes(Old, OldBytes);
    }
    void ExpectNothingChanged() {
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
        FileSizeLimit limit(64);
        result = Player.WriteList();
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::strerror(EFBIG));
    ExpectNothingChanged();
}

TEST_F(FailedWriteTest, AFileInAMissingFolderIsReported) {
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
