/*
 * Checks the packed 349-byte settings record TBinaryConfig: where SetConfigDefaults puts each
 * default, how the default playlist path is built from a start directory or a data folder, and how
 * LoadConfig and SaveConfig carry the record through a FileBinaryValueStore kept as a file.
 * Records are compared as raw bytes, so one comparison covers every field. Each test works in its
 * own TempFolder, and ScopedEnv changes environment variables only for a scope. Parameterized
 * suites cover stored values of various lengths and contents, settings reached through symbolic
 * links, and stored values that exist but cannot be read, which must be left in place.
 */
#include "platform/binary_value_store.h"
#include "settings/binary_config.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/as_normal_user.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
namespace {

// The packed record has no padding, so its 349 bytes are exactly what is stored and compared.
std::string Bytes(const TBinaryConfig& c) {
    return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

// The record is zeroed first, because SetConfigDefaults leaves the reserved fields as they are and
// byte comparisons would otherwise see leftover bytes.
TBinaryConfig Defaults(const std::string& dir = "/home/user/mods") {
    TBinaryConfig c{};
    SetConfigDefaults(c, dir);
    return c;
}

// memcpy is used because offsets such as 0x14D are not 4-byte aligned; the value is read in host
// byte order.
std::int32_t ReadInt(const std::string& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Used to show that a save leaves no extra or temporary file beside the value or its link target.
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved before the change, so the destructor can restore it or unset the
    // variable if it was unset; a null value unsets it. Name_ keeps only the pointer, so the name
    // must outlive the object, as string literals do.
    ScopedEnv(const char* name, const char* value) : Name_(name) {
        if (const char* old = std::getenv(name))
            Old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (Old_)
            ::setenv(Name_, Old_->c_str(), 1);
        else
            ::unsetenv(Name_);
    }
    // Copying is deleted so the old value is restored once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name_;
    std::optional<std::string> Old_;
};

} // namespace

// The integers from 0x000 to 0x038 lie 4 bytes apart, the playlist path takes the 260 bytes from
// 0x3C to 0x140, and after the one-byte field at 0x14C the last four integers are unaligned,
// ending at 0x15D, which is 349.
TEST(BinaryConfig, DefaultsSitAtTheirOffsets) {
    const std::string b = Bytes(Defaults("/home/user/mods"));
    ASSERT_EQ(b.size(), 349u);
    const std::pair<std::size_t, std::int32_t> expected[] = {
        {0x000, 0},   {0x004, 0},   {0x008, 0},   {0x00C, 0},   {0x010, 1}, {0x014, 0},
        {0x018, 0},   {0x01C, 64},  {0x020, 0},   {0x024, 0},   {0x028, 1}, {0x02C, 0},
        {0x030, 1},   {0x034, 0},   {0x038, 1},   {0x140, 0},   {0x144, 1}, {0x148, 0},
        {0x14D, 100}, {0x151, 100}, {0x155, 100}, {0x159, 100},
    };
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(ReadInt(b, offset), value) << offset;
    EXPECT_EQ(static_cast<unsigned char>(b[0x14C]), 1);
    EXPECT_STREQ(b.data() + 0x3C, "/home/user/mods/vorKalin.VPL");
}

TEST(BinaryConfig, DefaultPlaylistPathJoinsTheStartDirectory) {
    const std::string data = "/home/u/.local/share/vorkalin";
    const std::string dataList = data + "/vorKalin.VPL";
    // The joined path adds "/vorKalin.VPL", 13 bytes: 246 + 13 is 259 bytes plus the terminator,
    // which just fits the 260-byte field, while 247 + 13 leaves no room for the terminator.
    const std::string x245 = "/" + std::string(245, 'x'); // joined: 259 bytes, the field's most
    const std::string x248 = "/" + std::string(247, 'x');
    const std::string y246 = "/" + std::string(246, 'y'); // joined: 260 bytes
    const struct {
        std::string start;
        std::string dataFolder;
        std::string expected;
    } cases[] = {
        {"/", data, "/vorKalin.VPL"},
        {"/a/b/", data, "/a/b/vorKalin.VPL"},
        {x245, data, x245 + "/vorKalin.VPL"},
        // A start directory too long for the field: the data folder, or no playlist rather than
        // a cut path.
        {x245 + "x", data, dataList},
        {x248, data, dataList},
        {x248, y246, ""},
        {x248, "", ""},
    };
    // The root "/" and a trailing slash give no doubled slash in the joined path.
    for (const auto& c : cases) {
        TBinaryConfig config{};
        SetConfigDefaults(config, c.start, c.dataFolder);
        EXPECT_EQ(std::string(config.PlaylistPath), c.expected)
            << c.start.size() << "-byte start, data folder " << c.dataFolder;
    }
}

// Without a data folder given, it is the user's own.
TEST(BinaryConfig, DefaultPlaylistPathFallsBackToTheUsersDataFolder) {
    // A 248-byte start directory is too long, so the data folder is used: an absolute
    // XDG_DATA_HOME gives its "vorkalin" folder, while "/a" still uses the start directory.
    const std::string x248 = "/" + std::string(247, 'x');
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/x/data");
        EXPECT_STREQ(Defaults(x248).PlaylistPath, "/x/data/vorkalin/vorKalin.VPL");
        EXPECT_STREQ(Defaults("/a").PlaylistPath, "/a/vorKalin.VPL");
    }
    // The first block's objects have already restored the variable; a relative XDG_DATA_HOME is
    // passed over for HOME/.local/share.
    ScopedEnv xdg("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", "/h");
    EXPECT_STREQ(Defaults(x248).PlaylistPath, "/h/.local/share/vorkalin/vorKalin.VPL");
}

// Nonzero reserved values must survive SetConfigDefaults unchanged.
TEST(BinaryConfig, SetConfigDefaultsKeepsReservedFields) {
    TBinaryConfig c{};
    c.Reserved14 = 7;
    c.Reserved34 = -3;
    SetConfigDefaults(c, "/x");
    EXPECT_EQ(+c.Reserved14, 7);
    EXPECT_EQ(+c.Reserved34, -3);
}

// One stored-value row; name becomes the test name's suffix.
struct StoredCase {
    const char* name;
    // Builds the stored bytes from a record whose fields differ from the defaults.
    std::string (*stored)(const TBinaryConfig& changed);
    // Checks the loaded record against the defaults and the changed record.
    void (*check)(const TBinaryConfig& loaded, const TBinaryConfig& defaults,
                  const TBinaryConfig& changed);
};

// Fields are set away from the defaults, including reserved ones and the extreme 0x7FFFFFFF, and
// the other start directory changes the playlist path, so a field loaded from the wrong place or
// not at all shows in a byte comparison.
TBinaryConfig Changed() {
    TBinaryConfig c = Defaults("/somewhere/else");
    c.WarnOnBadFile = 1;
    c.LoadNamesOnSelection = 1;
    c.MixRateIndex = 3;
    c.QualityIndex = 2;
    c.FilterIndex = 0;
    c.Reserved14 = 0x11223344;
    c.Reserved18 = -1;
    c.Volume = 17;
    c.Shuffle = 1;
    c.Forward = 0;
    c.Reserved34 = 5;
    c.CurrentTitleIndex = 0x7FFFFFFF;
    c.ShowSplash = 0;
    c.ColumnWidthFilename = 11;
    c.ColumnWidthType = 22;
    c.ColumnWidthModuleName = 33;
    c.ColumnWidthPath = 44;
    return c;
}

const StoredCase kStoredCases[] = {
    {"Whole349BytesReplaceEveryField", [](const TBinaryConfig& c) { return Bytes(c); },
     [](const TBinaryConfig& loaded, const TBinaryConfig&, const TBinaryConfig& changed) {
         EXPECT_EQ(Bytes(loaded), Bytes(changed));
     }},
    {"SixteenBytesChangeOnlyTheFirstFourFields",
     [](const TBinaryConfig& c) { return Bytes(c).substr(0, 16); },
     [](const TBinaryConfig& loaded, const TBinaryConfig& defaults, const TBinaryConfig& changed) {
         // A stored value shorter than the record replaces only its leading bytes; the other 333
         // keep their defaults.
         EXPECT_EQ(Bytes(loaded).substr(0, 16), Bytes(changed).substr(0, 16));
         EXPECT_EQ(Bytes(loaded).substr(16), Bytes(defaults).substr(16));
     }},
    {"LongerValueIsIgnored", [](const TBinaryConfig& c) { return Bytes(c) + "x"; },
     [](const TBinaryConfig& loaded, const TBinaryConfig& defaults, const TBinaryConfig&) {
         // One byte too many and the whole value is ignored, not cut to size.
         EXPECT_EQ(Bytes(loaded), Bytes(defaults));
     }},
    {"EmptyValueKeepsDefaults", [](const TBinaryConfig&) { return std::string(); },
     [](const TBinaryConfig& loaded, const TBinaryConfig& defaults, const TBinaryConfig&) {
         EXPECT_EQ(Bytes(loaded), Bytes(defaults));
     }},
    {"OutOfRangeFieldsFallBackOneByOne",
     [](const TBinaryConfig& c) {
         // Volume 65 is refused while 17 is kept, and column widths of 0 and -20 are refused; the
         // path is filled to the last byte with no terminator.
         TBinaryConfig bad = c;
         bad.MixRateIndex = 5;
         bad.Volume = 65;
         bad.ColumnWidthType = 0;
         bad.ColumnWidthPath = -20;
         std::memset(bad.PlaylistPath, 'p', sizeof bad.PlaylistPath);
         return Bytes(bad);
     },
     [](const TBinaryConfig& loaded, const TBinaryConfig& defaults, const TBinaryConfig& changed) {
         EXPECT_EQ(+loaded.MixRateIndex, +defaults.MixRateIndex);
         EXPECT_EQ(+loaded.Volume, +defaults.Volume);
         EXPECT_EQ(+loaded.ColumnWidthType, +defaults.ColumnWidthType);
         EXPECT_EQ(+loaded.ColumnWidthPath, +defaults.ColumnWidthPath);
         EXPECT_STREQ(loaded.PlaylistPath, defaults.PlaylistPath);
         // Fields in range are taken as stored, including meanings-by-default such as an
         // out-of-range quality, which readers treat as 8-bit mono.
         EXPECT_EQ(+loaded.ColumnWidthFilename, +changed.ColumnWidthFilename);
         EXPECT_EQ(+loaded.QualityIndex, +changed.QualityIndex);
         EXPECT_EQ(+loaded.Reserved14, +changed.Reserved14);
     }},
    {"NegativeVolumeFallsBack",
     [](const TBinaryConfig& c) {
         // Negative values are refused as well as too-large ones.
         TBinaryConfig bad = c;
         bad.Volume = -1;
         bad.MixRateIndex = -1;
         return Bytes(bad);
     },
     [](const TBinaryConfig& loaded, const TBinaryConfig& defaults, const TBinaryConfig&) {
         EXPECT_EQ(+loaded.Volume, +defaults.Volume);
         EXPECT_EQ(+loaded.MixRateIndex, +defaults.MixRateIndex);
     }},
};

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValue, LoadsEachFieldByItsRule) {
    TempFolder tmp;
    const fs::path file = tmp.Path / "key" / "BinaryConfig";
    // The value file lies in a "key" folder that WriteFileInFolders creates.
    WriteFileInFolders(file, GetParam().stored(Changed()));
    FileBinaryValueStore store(file.string());
    const TBinaryConfig defaults = Defaults();
    // Loading starts from the defaults, so any field LoadConfig refuses keeps its default.
    TBinaryConfig loaded = defaults;
    LoadConfig(loaded, store);
    GetParam().check(loaded, defaults, Changed());
}

INSTANTIATE_TEST_SUITE_P(BinaryConfig, StoredValue, ::testing::ValuesIn(kStoredCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Nothing is stored yet: loading keeps the defaults and creates the key folder with mode 0700 but
// no value file; only a save writes the 349 bytes.
TEST(BinaryConfig, FirstStartCreatesTheKeyAndSaveRoundTrips) {
    TempFolder tmp;
    const fs::path file = tmp.Path / "Orvendahl" / "VorKalin" / "V1.0BETA" / "BinaryConfig";
    FileBinaryValueStore store(file.string());

    TBinaryConfig c = Defaults();
    LoadConfig(c, store);
    EXPECT_EQ(Bytes(c), Bytes(Defaults()));
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
    EXPECT_FALSE(fs::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const TBinaryConfig changed = Changed();
    ASSERT_TRUE(SaveConfig(changed, store).ok);
    EXPECT_EQ(fs::file_size(file), 349u);
    TBinaryConfig again = Defaults();
    LoadConfig(again, store);
    EXPECT_EQ(Bytes(again), Bytes(changed));
    // Only the value file is in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}

TEST(BinaryConfig, FailedSaveKeepsTheOldValue) {
    TempFolder tmp;
    const fs::path file = tmp.Path / "key" / "BinaryConfig";
    WriteFileInFolders(file, Bytes(Defaults()));
    FileBinaryValueStore store(file.string());
    {
        // Writing the 349-byte record must fail past 100 bytes; the old file must remain whole and
        // alone in the folder.
        FileSizeLimit full(100); // the disk is "full" after 100 bytes, also for root
        EXPECT_FALSE(SaveConfig(Changed(), store).ok);
    }
    std::ifstream in(file, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, Bytes(Defaults()));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}

TEST(BinaryConfig, SaveFailsWhereTheKeyCannotBeCreated) {
    TempFolder tmp;
    // A file where a folder of the key should be: works for root too.
    WriteFileInFolders(tmp.Path / "blocker", "x");
    FileBinaryValueStore store((tmp.Path / "blocker" / "key" / "BinaryConfig").string());
    const FileWriteResult saved = SaveConfig(Defaults(), store);
    EXPECT_FALSE(saved.ok);
    // "Not a directory" is the system's message for the failed folder creation, passed through in
    // error.
    EXPECT_EQ(saved.error, "Not a directory");
    TBinaryConfig c = Defaults();
    // Loading from the same blocked path still gives the defaults.
    LoadConfig(c, store);
    EXPECT_EQ(Bytes(c), Bytes(Defaults()));
}

// Dotfile managers keep configuration files as symbolic links into a folder of their own.
struct LinkCase {
    const char* name;
    // The link's content, given the link's folder ("key") and the target's folder ("dotfiles").
    std::string (*target)(const fs::path& key, const fs::path& dotfiles);
    // When false, the link dangles and saving must create the file it points to.
    bool targetExists;
};

const LinkCase kLinkCases[] = {
    {"RelativeLinkIntoAnotherFolder",
     [](const fs::path&, const fs::path&) { return std::string("../dotfiles/BinaryConfig"); },
     true},
    {"AbsoluteLink",
     [](const fs::path&, const fs::path& dotfiles) { return (dotfiles / "BinaryConfig").string(); },
     true},
    {"DanglingLinkGetsItsTargetCreated",
     [](const fs::path&, const fs::path& dotfiles) { return (dotfiles / "BinaryConfig").string(); },
     false},
};

class SettingsBehindALink : public ::testing::TestWithParam<LinkCase> {};

// After the save the link must still be a link, the target must hold the new bytes, and each
// folder holds one entry, so no temporary file is left beside either.
TEST_P(SettingsBehindALink, AreReadAndSavedWhereTheLinkLeads) {
    TempFolder tmp;
    const fs::path key = tmp.Path / "key";
    const fs::path dotfiles = tmp.Path / "dotfiles";
    fs::create_directories(key);
    fs::create_directories(dotfiles);
    const fs::path real = dotfiles / "BinaryConfig";
    if (GetParam().targetExists)
        WriteFileInFolders(real, Bytes(Changed()));
    const fs::path link = key / "BinaryConfig";
    fs::create_symlink(GetParam().target(key, dotfiles), link);
    FileBinaryValueStore store(link.string());

    TBinaryConfig loaded = Defaults();
    LoadConfig(loaded, store);
    EXPECT_EQ(Bytes(loaded), Bytes(GetParam().targetExists ? Changed() : Defaults()));

    loaded.Volume = 5;
    ASSERT_TRUE(SaveConfig(loaded, store).ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), Bytes(loaded));
    EXPECT_EQ(EntriesIn(key), 1u);
    EXPECT_EQ(EntriesIn(dotfiles), 1u);
}

INSTANTIATE_TEST_SUITE_P(BinaryConfig, SettingsBehindALink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A stored value that exists but cannot be read must survive the run: the program starts on the
// defaults and does not write them over the user's settings.
struct UnreadableCase {
    const char* name;
    void (*make)(const fs::path& file);
    bool needsNormalUser; // root reads any file
};

const UnreadableCase kUnreadableCases[] = {
    {"NoReadPermission",
     [](const fs::path& file) {
         WriteFileInFolders(file, Bytes(Changed()));
         // With no permission bits, only a user other than root is kept out, hence
         // needsNormalUser.
         fs::permissions(file, fs::perms::none);
     },
     true},
    // Opening a FIFO for reading would wait for a writer for ever.
    {"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
    {"Folder", [](const fs::path& file) { fs::create_directories(file); }, false},
};

class UnreadableSettings : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableSettings, StartOnTheDefaultsAndAreNotReplaced) {
    TempFolder tmp;
    const fs::path file = tmp.Path / "key" / "BinaryConfig";
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    FileBinaryValueStore store(file.string());

    // The checks are also returned as one bool, so HoldsAsNormalUser can take the outcome of a run
    // as another user.
    const auto loadsAsUnreadable = [&store] {
        TBinaryConfig loaded = Defaults();
        const ConfigLoad load = LoadConfig(loaded, store);
        EXPECT_FALSE(load.mayReplaceStored);
        EXPECT_FALSE(load.reason.empty());
        EXPECT_EQ(Bytes(loaded), Bytes(Defaults()));
        return !load.mayReplaceStored && !load.reason.empty() && Bytes(loaded) == Bytes(Defaults());
    };
    if (GetParam().needsNormalUser) {
        // Only the file's own mode may keep the user out: the folders are open to all.
        for (const fs::path& folder : {tmp.Path, file.parent_path()})
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        EXPECT_TRUE(HoldsAsNormalUser(loadsAsUnreadable));
    } else {
        loadsAsUnreadable();
    }
}

INSTANTIATE_TEST_SUITE_P(BinaryConfig, UnreadableSettings, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Unlike an unreadable value, a missing file or a 400-byte value may be replaced by a save.
TEST(BinaryConfig, MissingOrOverlongValuesMayBeReplaced) {
    TempFolder tmp;
    const fs::path file = tmp.Path / "key" / "BinaryConfig";
    FileBinaryValueStore store(file.string());
    TBinaryConfig loaded = Defaults();
    EXPECT_TRUE(LoadConfig(loaded, store).mayReplaceStored);
    WriteFileInFolders(file, std::string(400, 'x'));
    EXPECT_TRUE(LoadConfig(loaded, store).mayReplaceStored);
}

TEST(BinaryConfig, ConfigHomeFallsBackToTheUserDatabase) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // The home directory from the user database is the last fallback, for HOME unset, empty or
    // relative.
    const std::string fromDatabase = std::string(user->pw_dir) + "/.config";
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/x/config", "/h", "/x/config"}, {nullptr, "/h", "/h/.config"},
        {"relative", "/h", "/h/.config"}, {nullptr, nullptr, fromDatabase},
        {nullptr, "", fromDatabase},      {"", "relative/home", fromDatabase},
    };
    // An empty XDG_CONFIG_HOME counts as unset; each row's variables are restored at the end of
    // its iteration.
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(FileBinaryValueStore::ConfigHome(), c.expected)
            << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}
