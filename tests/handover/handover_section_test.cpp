// The hand-over section: its byte layout, the bounds of reading and writing it, the files it
// refuses, and the senders' turns.

#include "platform/handover_section.h"
#include "platform/instance_lock.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Bytes = std::string;

// Checks the hand-over section, a file of kSize bytes whose first byte is a pending flag, followed
// by zero-terminated names and an empty name that ends the list. A sender opens and maps a section
// the receiver created, may take its turn, writes a list and closes; the receiver peeks, reads or
// takes the list and clears the flag. The free readers and writers run against guard pages, so any
// access past the end traps at once. Further cases cover the files Open and Create refuse, the
// default path, the instance lock that marks a running receiver, and senders queuing across
// threads and forked processes.
constexpr std::size_t kSize = HandOverSection::kSize;
// Bound of every wait on another thread or process; reached only when something is broken.
constexpr auto kWaitLimit = 20s;

// `size` bytes that end right where an inaccessible page begins, so that touching the byte
// after the last one faults at once.
class GuardedBytes {
public:
    // Maps the data rounded up to whole pages plus one guard page, then makes the guard
    // inaccessible and places the data so that it ends right where the guard begins.
    explicit GuardedBytes(std::size_t size) : Size_(size) {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages and adds the guard. With 4096-byte pages, size 6 gives 4096 +
        // 4096 = 8192, and size 4096 also gives 8192.
        Pages_ = (size + page - 1) / page * page + page;
        void* base =
            ::mmap(nullptr, Pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // No span could be handed out without the mapping, so the whole test program stops.
        if (base == MAP_FAILED)
            std::abort();
        Base_ = static_cast<unsigned char*>(base);
        ::mprotect(Base_ + Pages_ - page, page, PROT_NONE);
        // For size 6 and 8192 mapped bytes, Data_ starts at offset 4090. Only overruns past the
        // end trap; the bytes before Data_ stay mapped, so a read before the start would go
        // unnoticed.
        Data_ = Base_ + Pages_ - page - size;
    }
    // Releases the data pages and the guard page together.
    ~GuardedBytes() { ::munmap(Base_, Pages_); }
    // Copying is deleted, so the mapping has exactly one owner and is unmapped once.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Exactly Size_ bytes, the last of them touching the guard.
    std::span<unsigned char> Span() { return {Data_, Size_}; }
    Bytes Content() const { return Bytes(reinterpret_cast<const char*>(Data_), Size_); }
    // The caller must pass at most Size_ bytes; any more would land in the guard page and trap.
    void Fill(const Bytes& bytes) { std::copy(bytes.begin(), bytes.end(), Data_); }

private:
    std::size_t Size_;
    std::size_t Pages_ = 0;
    unsigned char* Base_ = nullptr;
    unsigned char* Data_ = nullptr;
};

// The first `count` bytes of the file at `path`.
Bytes ReadPrefix(const std::string& path, std::size_t count) {
    // Makes a single pread from offset 0. A file shorter than count yields only the bytes it has,
    // and a failed open yields an empty string.
    Bytes bytes(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    const ssize_t got = ::pread(fd, bytes.data(), count, 0);
    ::close(fd);
    // A negative pread result counts as nothing read; a short count trims the zeros the buffer was
    // filled with.
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // Mode 0600 applies only when the file is created; an existing file keeps its mode and is
    // truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // An ASSERT here returns from WriteFile only; the calling test records the failure and carries
    // on.
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

off_t FileSize(const std::string& path) {
    struct stat status;
    // lstat, so a symbolic link reports its own length rather than its target's. The result is -1
    // when nothing is at the path.
    return ::lstat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Whether another open file description can take the exclusive lock on `path` right now.
bool LockIsFree(const std::string& path) {
    // flock locks belong to an open file description, so this fresh one conflicts even with a lock
    // this process holds through another descriptor. An unopenable path counts as not free, and
    // close drops any lock taken here.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Names a case of a table by its label.
template <class Case> std::string Label(const testing::TestParamInfo<Case>& row) {
    // googletest appends this to the test name, so each label must be unique in its table and use
    // only letters, digits or underscores.
    return row.param.label;
}

// A section file made and mapped as the running instance makes it.
class ReceiverSection {
public:
    // Folder is declared before Section, so it already exists when Section's path is built from
    // it. The constructor cannot report a failure, so a section that cannot be created or mapped
    // stops the program.
    ReceiverSection() : Section(Folder / HandOverSection::kName) {
        if (!Section.Create() || !Section.Map())
            std::abort();
        // Every test starts with the flag cleared, so nothing reads as pending until a sender
        // writes.
        Section.ClearPending();
    }
    TempFolder Folder;
    HandOverSection Section;
};

// ---- Layout ---------------------------------------------------------------------------------

struct LayoutCase {
    const char* label;
    std::vector<std::string> names;
    Bytes expected; // the section's first bytes
};

class HandOverLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(HandOverLayoutTest, SenderWritesTheNamesThenTheFlagAndTheReceiverReadsThemBack) {
    const LayoutCase& c = GetParam();
    ReceiverSection receiver;
    HandOverSection sender(receiver.Section.Path());
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.Map());
    // WriteList returns how many names it wrote; every name fits in these rows.
    EXPECT_EQ(sender.WriteList(c.names), c.names.size());
    sender.Close();

    // The file holds the layout and nothing after it.
    const Bytes prefix = ReadPrefix(receiver.Section.Path(), c.expected.size() + 64);
    // For TwoNames the 13 expected bytes (1 flag + 6 + 5 + 1 end marker) must be followed by 64
    // zero bytes of the sparse file. Any byte written after the end marker would break the
    // equality.
    EXPECT_EQ(prefix, c.expected + Bytes(64, '\0'));

    ASSERT_TRUE(receiver.Section.IsPending());
    EXPECT_EQ(receiver.Section.PendingNames(), c.names);
    receiver.Section.ClearPending();
    EXPECT_FALSE(receiver.Section.IsPending());
    // After clearing, the result is nullopt rather than an empty list. That is how nothing pending
    // differs from the pending empty list of NoNames.
    EXPECT_EQ(receiver.Section.PendingNames(), std::nullopt);
    // Clearing shows in the file as a zero byte 0.
    EXPECT_EQ(ReadPrefix(receiver.Section.Path(), 1), Bytes(1, '\0'));
}

// In NoNames the flag is followed straight by the end marker. BytesAsGiven shows that names are
// stored byte for byte, spaces and non-ASCII bytes included.
INSTANTIATE_TEST_SUITE_P(
    Lists, HandOverLayoutTest,
    testing::Values(LayoutCase{"NoNames", {}, "\x01\0"s},
                    LayoutCase{"TwoNames",
                               {"a.mod", "b.xm"},
                               "\x01"
                               "a.mod\0b.xm\0\0"s},
                    LayoutCase{"BytesAsGiven",
                               {"/home/u/My Songs/caf\xe9.s3m", "/x/\xc3\xa4.mod"},
                               "\x01/home/u/My Songs/caf\xe9.s3m\0/x/\xc3\xa4.mod\0\0"s}),
    Label<LayoutCase>);

TEST(HandOverSectionTest, AListNotYetTakenIsOverwritten) {
    ReceiverSection receiver;
    HandOverSection sender(receiver.Section.Path());
    ASSERT_TRUE(sender.Open() && sender.Map());
    sender.WriteList({"/first/long-name.mod", "/first/b.xm"});
    sender.WriteList({"/second.mod"});
    // The second WriteList replaces the pending list at once. Its end marker comes before the
    // leftover tail of the longer first list, so none of those bytes reach the reader.
    EXPECT_EQ(receiver.Section.PendingNames(), std::vector<std::string>{"/second.mod"});
}

// ---- Bounds ---------------------------------------------------------------------------------

struct ReadCase {
    const char* label;
    Bytes section;
    std::vector<std::string> expected;
};

class HandOverReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(HandOverReadTest, ReadsNoByteAfterTheSectionsEnd) {
    const ReadCase& c = GetParam();
    // Exactly as many bytes as the row's section, so reading one byte beyond it traps.
    GuardedBytes bytes(c.section.size());
    bytes.Fill(c.section);
    EXPECT_EQ(ReadHandOverNames(bytes.Span()), c.expected);
}

// The receiver's reader of the file gives the same names, with reads bounded by the size.
TEST_P(HandOverReadTest, TheFileReaderGivesTheSameNames) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "section";
    // The trailing bytes would parse as more names, so any of them in the result shows the reader
    // went past the size it was given.
    WriteFile(path, c.section + "more\0after\0the\0end\0\0"s);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // cut starts true, so the check below sees the reader set it to false rather than leave it
    // alone.
    bool cut = true;
    // The bound of 1000 names is far above every row, so it never limits these reads.
    EXPECT_EQ(ReadHandOverNames(fd, c.section.size(), 1000, &cut), c.expected);
    EXPECT_FALSE(cut);
    ::close(fd);
}

// In StopsAtTheFirstEmptyString, "a\0" gives a and the next zero byte is an empty name that ends
// the list, so b is never read. NoZeroByteAtAll holds 4096 'x' bytes with no terminator, so no
// whole name exists and the list is empty.
INSTANTIATE_TEST_SUITE_P(Sections, HandOverReadTest,
                         testing::Values(ReadCase{"EndMarker",
                                                  "\x01"
                                                  "ab\0cd\0\0"s,
                                                  {"ab", "cd"}},
                                         ReadCase{"StopsAtTheFirstEmptyString",
                                                  "\x01"
                                                  "a\0\0b\0\0"s,
                                                  {"a"}},
                                         ReadCase{"EmptyList", "\x01\0"s, {}},
                                         ReadCase{"OnlyTheFlag", "\x01"s, {}},
                                         ReadCase{"EndsAfterALastZeroByte",
                                                  "\x01"
                                                  "ab\0cd\0"s,
                                                  {"ab", "cd"}},
                                         ReadCase{"UnfinishedLastNameIsLeftOut",
                                                  "\x01"
                                                  "ab\0cd"s,
                                                  {"ab"}},
                                         ReadCase{"NoZeroByteAtAll", Bytes(4096, 'x'), {}}),
                         Label<ReadCase>);

struct WriteCase {
    const char* label;
    // Length of the whole guarded range, byte 0 included.
    std::size_t size;
    std::vector<std::string> names;
    std::size_t written;
    Bytes expected; // the whole range after the write; byte 0 stays '#'
};

class HandOverWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(HandOverWriteTest, WritesOnlyWholeNamesThatFitWithTheEnd) {
    const WriteCase& c = GetParam();
    GuardedBytes bytes(c.size);
    // Pre-filling with '#' shows exactly which bytes the writer touched.
    bytes.Fill(Bytes(c.size, '#'));
    EXPECT_EQ(WriteHandOverNames(bytes.Span(), c.names), c.written);
    EXPECT_EQ(bytes.Content(), c.expected);
}

// ExactFit (size 6) holds byte 0, "abc\0" in bytes 1 to 4 and the end marker in byte 5.
// OneByteShort (size 5) has room only for the end marker, which goes to byte 1, and bytes 2 to 4
// stay '#'. In LaterNamesDropped, "abc\0" and "defgh\0" fill bytes 1 to 10, the marker takes byte
// 11, and "ij\0" has no room left. In NoRoomForAnyEnd nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Sections, HandOverWriteTest,
    testing::Values(WriteCase{"ExactFit", 6, {"abc"}, 1, "#abc\0\0"s},
                    WriteCase{"OneByteShort", 5, {"abc"}, 0, "#\0###"s},
                    WriteCase{
                        "LaterNamesDropped", 12, {"abc", "defgh", "ij"}, 2, "#abc\0defgh\0\0"s},
                    WriteCase{"NoRoomForAnyEnd", 1, {"a"}, 0, "#"s}),
    Label<WriteCase>);

struct FileReadCase {
    const char* label;
    std::vector<std::string> names; // written as the sender writes them
    // Largest number of names the reader may return.
    std::size_t maxNames;
    std::vector<std::string> expected;
    // Whether the reader reports names left over beyond maxNames.
    bool cut;
};

class HandOverFileReadTest : public testing::TestWithParam<FileReadCase> {};

TEST_P(HandOverFileReadTest, TakesAtMostTheBoundAndReadsAcrossChunks) {
    const FileReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "section";
    Bytes bytes = "\x01"s;
    for (const std::string& name : c.names)
        bytes += name + '\0';
    // The flag, each name zero-terminated, then the end marker: the same layout WriteList produces
    // in the layout test.
    bytes += '\0';
    WriteFile(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // cut starts false, so a true result can only come from the reader.
    bool cut = false;
    EXPECT_EQ(ReadHandOverNames(fd, bytes.size(), c.maxNames, &cut), c.expected);
    EXPECT_EQ(cut, c.cut);
    ::close(fd);
}

// At 1 + 100 * 1024 = 102401 bytes, this name has to be joined across successive reads.
const Bytes kLongName = "/" + Bytes(100 * 1024, 'n'); // longer than one read

// CutAtTheBound: with three names and a bound of two, the first two come back and cut is true.
INSTANTIATE_TEST_SUITE_P(
    Files, HandOverFileReadTest,
    testing::Values(
        FileReadCase{"AllWithinTheBound", {"/a", "/b"}, 2, {"/a", "/b"}, false},
        FileReadCase{"CutAtTheBound", {"/a", "/b", "/c"}, 2, {"/a", "/b"}, true},
        FileReadCase{
            "NameLongerThanOneRead", {"/a", kLongName, "/z"}, 10, {"/a", kLongName, "/z"}, false}),
    Label<FileReadCase>);

TEST(HandOverSectionTest, ASectionFullOfNonZeroBytesIsReadWithinItsEnd) {
    ReceiverSection receiver;
    {
        const int fd = ::open(receiver.Section.Path().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const Bytes chunk(1 << 20, 'x');
        // Writes in 1 MiB pieces. When kSize is not a multiple of that, count is the remainder on
        // the last round.
        for (std::size_t at = 0; at < kSize; at += chunk.size()) {
            const std::size_t count = std::min(chunk.size(), kSize - at);
            ASSERT_EQ(::pwrite(fd, chunk.data(), count, static_cast<off_t>(at)),
                      static_cast<ssize_t>(count));
        }
        ::close(fd);
    }
    // A reader that ran on past the end would find the zero bytes that fill the last page
    // of the mapping and take the whole section as one name.
    const std::optional<std::vector<std::string>> names = receiver.Section.PendingNames();
    // Byte 0 is 'x', which is nonzero, so the section counts as pending. No zero byte ends any
    // name, so the list comes back present but empty.
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(names->empty());

    // A name as long as the section does not fit: only the end of the list is written.
    EXPECT_EQ(receiver.Section.WriteList({Bytes(kSize, 'y')}), 0u);
    // WriteList set the flag to 1 and wrote only the end marker at byte 1. Byte 2 still holds the
    // old 'x', so nothing after the marker is cleared.
    EXPECT_EQ(ReadPrefix(receiver.Section.Path(), 3), "\x01\0x"s);
}

// ---- Files refused --------------------------------------------------------------------------

enum class FileAt {
    Missing,
    OwnShortFile,
    OwnFileOpenToAll,
    SymbolicLink,
    OtherUsersFile,
    Folder,
    Fifo
};

struct RefusalCase {
    const char* label;
    FileAt setup;
    bool opens;   // Open() succeeds
    bool maps;    // Map() after Open() succeeds
    bool creates; // Create() succeeds on the same setup, with a new file of its own
};

// Each case gets a fresh folder. Path is the section's name inside it, and Target is a separate
// file for the symbolic link case to point at.
class HandOverRefusalTest : public testing::TestWithParam<RefusalCase> {
protected:
    // Prepares the path; false when the case cannot run here.
    bool Prepare(FileAt setup) {
        switch (setup) {
        case FileAt::Missing:
            return true;
        case FileAt::OwnShortFile:
            WriteFile(Path, Bytes(100, '\1'));
            return true;
        case FileAt::OwnFileOpenToAll:
            WriteFile(Path, "");
            // A private, whole-size file owned by this user except for its mode, so the refusal
            // rests on the 0666 permissions.
            return ::truncate(Path.c_str(), static_cast<off_t>(kSize)) == 0 &&
                   ::chmod(Path.c_str(), 0666) == 0;
        case FileAt::SymbolicLink:
            // The target holds 3 bytes, so a later check can see whether anything wrote through
            // the link.
            WriteFile(Target, "abc");
            return ::symlink(Target.c_str(), Path.c_str()) == 0;
        case FileAt::OtherUsersFile:
            // Only root can give a file to another user, so without root the case is skipped
            // rather than failed.
            if (::geteuid() != 0)
                return false;
            WriteFile(Path, "");
            return ::truncate(Path.c_str(), static_cast<off_t>(kSize)) == 0 &&
                   ::chown(Path.c_str(), 65534, 65534) == 0;
        case FileAt::Folder:
            return ::mkdir(Path.c_str(), 0700) == 0;
        case FileAt::Fifo:
            return ::mkfifo(Path.c_str(), 0600) == 0;
        }
        // Reached only for a value outside the enumeration.
        return false;
    }

    TempFolder Folder;
    std::string Path = Folder / HandOverSection::kName;
    std::string Target = Folder / "elsewhere";
};

TEST_P(HandOverRefusalTest, OnlyTheUsersOwnPrivateFileOfFullSizeIsUsed) {
    const RefusalCase& c = GetParam();
    if (!Prepare(c.setup))
        GTEST_SKIP() << "needs root to give a file to another user";
    // Taken with lstat: a link's own length, a folder's entry size, or -1 when the path is
    // missing.
    const off_t sizeBefore = FileSize(Path);
    {
        // The sender lives in its own scope, so it is gone before the receiver works on the same
        // path.
        HandOverSection sender(Path);
        EXPECT_EQ(sender.Open(), c.opens);
        EXPECT_EQ(sender.IsOpen(), c.opens);
        // Only OwnShortFile gets past Open; its Map then fails because the file holds 100 bytes
        // instead of kSize.
        EXPECT_EQ(sender.Map(), c.maps);
    }
    EXPECT_EQ(FileSize(Path), sizeBefore) << "a sender never changes the file";

    // The receiver replaces whatever it finds by a section of its own, never through a link.
    HandOverSection receiver(Path);
    // Create succeeds for every setup except Folder, replacing a missing, short, open-to-all,
    // foreign, linked or fifo entry with a file of its own.
    EXPECT_EQ(receiver.Create(), c.creates);
    EXPECT_EQ(receiver.IsStillAtPath(), c.creates);
    // A freshly created section has its flag clear, so the peek reads false. After a failed Create
    // nothing is open, and the peek gives nullopt.
    EXPECT_EQ(receiver.PeekPending(), c.creates ? std::optional<bool>(false) : std::nullopt);
    if (c.setup == FileAt::SymbolicLink) {
        // The target keeps its 3 bytes, so Create replaced the link itself, not the file it named.
        EXPECT_EQ(FileSize(Target), 3) << "the link was followed";
    }
    if (!c.creates) {
        // A failed Create leaves the entry at the path as it found it.
        EXPECT_EQ(FileSize(Path), sizeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HandOverRefusalTest,
    testing::Values(RefusalCase{"Missing", FileAt::Missing, false, false, true},
                    RefusalCase{"OwnShortFile", FileAt::OwnShortFile, true, false, true},
                    RefusalCase{"OwnFileOpenToAll", FileAt::OwnFileOpenToAll, false, false, true},
                    RefusalCase{"SymbolicLink", FileAt::SymbolicLink, false, false, true},
                    RefusalCase{"OtherUsersFile", FileAt::OtherUsersFile, false, false, true},
                    RefusalCase{"Folder", FileAt::Folder, false, false, false},
                    RefusalCase{"Fifo", FileAt::Fifo, false, false, true}),
    Label<RefusalCase>);

TEST(HandOverSectionTest, CreateMakesAPrivateSparseSectionOfFullSize) {
    TempFolder folder;
    const std::string path = folder / HandOverSection::kName;
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    struct stat old;
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    // Another process that opened the old file while everybody could keeps it, not ours.
    const int othersView = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(othersView, 0);
    HandOverSection section(path);
    ASSERT_TRUE(section.Create());
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // A new inode number means the old file was replaced rather than rewritten, so the descriptor
    // opened while the file was 0666 reaches only the old file.
    EXPECT_NE(status.st_ino, old.st_ino) << "the file open to everybody was kept";
    ::close(othersView);
    std::vector<std::string> files = folder.FileNames();
    std::sort(files.begin(), files.end());
    // Create leaves exactly two entries: the section and a lock file named after it with ".lock".
    EXPECT_EQ(files, (std::vector<std::string>{HandOverSection::kName,
                                               std::string(HandOverSection::kName) + ".lock"}))
        << "something was left beside the section";
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), kSize);
    // st_blocks counts 512-byte units. Fewer allocated bytes than half of kSize means most of the
    // file is holes.
    EXPECT_LT(static_cast<std::size_t>(status.st_blocks) * 512, kSize / 2) << "not sparse";
}

TEST(HandOverSectionTest, AFileCutShortAfterOpeningIsAMappingFailure) {
    ReceiverSection receiver;
    HandOverSection sender(receiver.Section.Path());
    ASSERT_TRUE(sender.Open());
    // The file passed Open at full size and is cut to one page before Map. Touching mapped pages
    // past a file's end raises SIGBUS, so Map has to see the new size and refuse.
    ASSERT_EQ(::truncate(receiver.Section.Path().c_str(), 4096), 0);
    EXPECT_FALSE(sender.Map());
    EXPECT_FALSE(sender.IsMapped());
}

// The receiver looks at the flag without mapping the section; a file cut short is a failure
// there too, never a fault.
TEST(HandOverSectionTest, PeekingSeesThePendingFlagAndRefusesAFileCutShort) {
    ReceiverSection receiver;
    // A fresh section reads false, not nullopt.
    EXPECT_EQ(receiver.Section.PeekPending(), false);
    HandOverSection sender(receiver.Section.Path());
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.Map());
    sender.WriteList({"/a.mod"});
    EXPECT_EQ(receiver.Section.PeekPending(), true);
    ASSERT_EQ(::truncate(receiver.Section.Path().c_str(), 4096), 0);
    // Byte 0, still holding the flag 1, lies within the remaining 4096 bytes, yet the peek gives
    // nullopt: a short file is refused as a whole.
    EXPECT_EQ(receiver.Section.PeekPending(), std::nullopt);
    EXPECT_EQ(HandOverSection(receiver.Section.Path()).PeekPending(), std::nullopt); // not open
}

TEST(HandOverSectionTest, RemoveTakesOnlyTheFileItHasOpen) {
    TempFolder folder;
    const std::string path = folder / HandOverSection::kName;
    HandOverSection first(path);
    ASSERT_TRUE(first.Create());
    // The first section's file disappears behind its back, and a second section is created under
    // the same name.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    HandOverSection second(path);
    ASSERT_TRUE(second.Create());

    first.Remove();
    // Remove cannot go by the path alone: the first object's Remove must leave the newer file in
    // place.
    EXPECT_EQ(FileSize(path), static_cast<off_t>(kSize)) << "a newer file was removed";
    second.Remove();
    EXPECT_EQ(FileSize(path), -1);
}

struct PathCase {
    const char* label;
    const char* runtimeFolder; // null: unset
    const char* expected;      // null: the fallback in /tmp
};

class HandOverPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(HandOverPathTest, RuntimeFolderOrPerUserFallback) {
    const PathCase& c = GetParam();
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied, because setenv may overwrite the string getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    if (c.runtimeFolder != nullptr)
        ::setenv("XDG_RUNTIME_DIR", c.runtimeFolder, 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    const std::string path = HandOverSection::DefaultPath();
    // The variable is restored before any check, so later cases and tests see the environment they
    // started with.
    if (saved != nullptr)
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");

    // The fallback carries the effective user id, so each user gets a path of their own.
    const std::string fallback = "/tmp/vorkalni12-" + std::to_string(::geteuid());
    EXPECT_EQ(path, c.expected != nullptr ? std::string(c.expected) : fallback);
}

// TrailingSlash produces no doubled slash. Empty and relative values fall back to /tmp just as an
// unset variable does.
INSTANTIATE_TEST_SUITE_P(
    Environment, HandOverPathTest,
    testing::Values(PathCase{"Set", "/run/user/1000", "/run/user/1000/vorkalni12"},
                    PathCase{"TrailingSlash", "/run/user/1000/", "/run/user/1000/vorkalni12"},
                    PathCase{"Unset", nullptr, nullptr}, PathCase{"Empty", "", nullptr},
                    PathCase{"Relative", "run/user", nullptr}),
    Label<PathCase>);

// ---- The receiver's take --------------------------------------------------------------------

TEST(HandOverTakeTest, CopiesTheNamesAndClearsTheFlagBeforeTheyAreAdded) {
    ReceiverSection receiver;
    HandOverSection sender(receiver.Section.Path());
    ASSERT_TRUE(sender.Open() && sender.Map());
    sender.WriteList({"/a.mod", "/b.xm"});
    sender.Close();

    // Bounded to 10 names; two are pending.
    const HandOverTake take = receiver.Section.TakePending(10);
    EXPECT_EQ(take.status, HandOverTake::Status::Taken);
    EXPECT_EQ(take.names, (std::vector<std::string>{"/a.mod", "/b.xm"}));
    EXPECT_FALSE(take.cut);
    EXPECT_EQ(ReadPrefix(receiver.Section.Path(), 1), Bytes(1, '\0')) << "the next sender waits";
    // With the flag already clear, a second take reports NothingPending rather than an empty
    // Taken.
    EXPECT_EQ(receiver.Section.TakePending(10).status, HandOverTake::Status::NothingPending);
}

class HandOverCutShortTest : public testing::TestWithParam<off_t> {};

// Another process cuts the file short while a list is pending: the receiver takes nothing, reads
// and writes no byte past the new end (the file keeps its size), and says the section is damaged.
TEST_P(HandOverCutShortTest, ASectionCutShortWhileAListIsPendingIsDamaged) {
    ReceiverSection receiver;
    const std::string path = receiver.Section.Path();
    // The receiver drops its mapping before the file shrinks, so the take below runs without one.
    receiver.Section.Unmap();
    HandOverSection sender(path);
    ASSERT_TRUE(sender.Open() && sender.Map());
    sender.WriteList({"/a.mod", "/b.xm"});
    sender.Close();
    ASSERT_EQ(::truncate(path.c_str(), GetParam()), 0);

    const HandOverTake take = receiver.Section.TakePending(10);
    EXPECT_EQ(take.status, HandOverTake::Status::Damaged);
    EXPECT_TRUE(take.names.empty());
    // An unchanged size shows the take wrote nothing past the new end. At size 0 even the flag
    // byte lies past it.
    EXPECT_EQ(FileSize(path), GetParam());
}

// Cut sizes: 0 leaves no flag byte, 1 leaves only the flag, 4096 leaves one page, and kSize - 1 is
// one byte short of whole.
INSTANTIATE_TEST_SUITE_P(Sizes, HandOverCutShortTest,
                         testing::Values(off_t{0}, off_t{1}, off_t{4096},
                                         static_cast<off_t>(kSize - 1)));

// ---- The live section and the instance lock -------------------------------------------------

// A file left over from an earlier run is whole and private, but the running instance has not
// named it: a sender waits for the section the running instance makes and writes only there.
TEST(HandOverLiveTest, ASenderWritesOnlyIntoTheSectionTheRunningInstanceNamed) {
    TempFolder folder;
    const std::string path = folder / HandOverSection::kName;
    WriteFile(path, "");
    // A whole, private leftover file that the running instance did not create.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kSize)), 0);
    InstanceLock running(InstanceLock::PathFor(path));
    // Holding the instance lock makes this process the running instance for the path.
    ASSERT_TRUE(running.TryAcquire());

    HandOverSection sender(path);
    // The future is declared after sender, so its destructor, which waits for the async task, runs
    // before sender is destroyed.
    std::future<HandOverSection::LiveResult> opened = std::async(std::launch::async, [&] {
        return sender.OpenLive(std::chrono::duration_cast<std::chrono::milliseconds>(kWaitLimit));
    });
    // After 200 ms the sender is still waiting, because the leftover file is not one the running
    // instance named.
    EXPECT_EQ(opened.wait_for(200ms), std::future_status::timeout)
        << "a sender took the section left over from an earlier run";
    HandOverSection receiver(path);
    ASSERT_TRUE(receiver.Create());
    ASSERT_EQ(opened.wait_for(kWaitLimit), std::future_status::ready);
    ASSERT_EQ(opened.get(), HandOverSection::LiveResult::Ready);

    ASSERT_TRUE(sender.Map());
    sender.WriteList({"/x.mod"});
    // The list reaches the receiver, so the sender opened the newly created file rather than the
    // leftover one Create replaced.
    EXPECT_EQ(receiver.TakePending(10).names, std::vector<std::string>{"/x.mod"});
}

struct NoInstanceCase {
    const char* label;
    bool leftOver; // a whole section file from an earlier run is there
    HandOverSection::LiveResult expected;
};

class HandOverNoInstanceTest : public testing::TestWithParam<NoInstanceCase> {};

TEST_P(HandOverNoInstanceTest, WithoutARunningInstanceASenderDoesNotWait) {
    const NoInstanceCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / HandOverSection::kName;
    if (c.leftOver) {
        HandOverSection earlier(path);
        // Two cases: no file at all gives NotFound, and a leftover file with no lock holder gives
        // NotUsable. Neither waits anywhere near the one-hour limit.
        ASSERT_TRUE(earlier.Create()); // named live by a process that has ended since
    }
    HandOverSection sender(path);
    std::future<HandOverSection::LiveResult> opened =
        std::async(std::launch::async, [&] { return sender.OpenLive(std::chrono::hours(1)); });
    ASSERT_EQ(opened.wait_for(kWaitLimit), std::future_status::ready)
        << "a sender waits for a running instance that does not exist";
    EXPECT_EQ(opened.get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, HandOverNoInstanceTest,
    testing::Values(NoInstanceCase{"Empty", false, HandOverSection::LiveResult::NotFound},
                    NoInstanceCase{"LeftOver", true, HandOverSection::LiveResult::NotUsable}),
    Label<NoInstanceCase>);

TEST(InstanceLockTest, OneProcessHoldsItAtATime) {
    TempFolder folder;
    const std::string path = folder / "vorkalni12.lock";
    EXPECT_FALSE(InstanceLock::IsHeldByAnyone(path));
    auto first = std::make_unique<InstanceLock>(path);
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(InstanceLock::IsHeldByAnyone(path));
    InstanceLock second(path);
    // A second lock object in the same process is refused, so the lock is held per object, not per
    // process.
    EXPECT_FALSE(second.TryAcquire());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits with 1 if it got the lock and 0 if it was refused. _exit skips the
    // destructors and exit handlers inherited from the test program.
    if (child == 0) {
        InstanceLock other(path);
        ::_exit(other.TryAcquire() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process got it too";

    // Destroying the first holder releases the lock, so the refused object can now take it.
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

// ---- Turns ----------------------------------------------------------------------------------

TEST(HandOverTurnTest, ASenderWaitsUntilTheReceiverTookThePreviousList) {
    ReceiverSection receiver;
    HandOverSection first(receiver.Section.Path());
    ASSERT_TRUE(first.Open() && first.Map());
    // Takes the turn, writes and closes. Close releases the turn, but the flag stays set until the
    // receiver clears it.
    ASSERT_TRUE(first.TakeTurn());
    first.WriteList({"/first.mod"});
    first.Close();

    HandOverSection second(receiver.Section.Path());
    ASSERT_TRUE(second.Open() && second.Map());
    std::future<bool> turn = std::async(std::launch::async, [&] {
        return second.TakeTurn(std::chrono::duration_cast<std::chrono::milliseconds>(kWaitLimit));
    });
    // The second sender holds its turn yet still waits, because the flag shows the first list has
    // not been taken.
    EXPECT_EQ(turn.wait_for(200ms), std::future_status::timeout)
        << "the second sender did not wait for the first list to be taken";
    EXPECT_EQ(receiver.Section.PendingNames(), std::vector<std::string>{"/first.mod"});
    // Clearing the flag lets the waiting TakeTurn return true.
    receiver.Section.ClearPending();
    ASSERT_EQ(turn.wait_for(kWaitLimit), std::future_status::ready);
    EXPECT_TRUE(turn.get());
}

TEST(HandOverTurnTest, ASenderWaitsWhileAnotherHoldsItsTurn) {
    ReceiverSection receiver;
    HandOverSection first(receiver.Section.Path());
    ASSERT_TRUE(first.Open() && first.Map());
    ASSERT_TRUE(first.TakeTurn());
    // A held turn is an exclusive flock on the section file, visible through another open
    // description.
    EXPECT_FALSE(LockIsFree(receiver.Section.Path()));

    HandOverSection second(receiver.Section.Path());
    ASSERT_TRUE(second.Open() && second.Map());
    std::future<bool> turn = std::async(std::launch::async, [&] { return second.TakeTurn(); });
    EXPECT_EQ(turn.wait_for(200ms), std::future_status::timeout)
        << "two senders had their turn at once";
    // Closing the first sender releases its lock, and only then does the second turn arrive.
    first.Close();
    ASSERT_EQ(turn.wait_for(kWaitLimit), std::future_status::ready);
    EXPECT_TRUE(turn.get());
    second.Close();
    EXPECT_TRUE(LockIsFree(receiver.Section.Path()));
}

TEST(HandOverTurnTest, AReceiverThatNeverTakesTheListIsNotWaitedForBeyondTheLimit) {
    ReceiverSection receiver;
    HandOverSection first(receiver.Section.Path());
    ASSERT_TRUE(first.Open() && first.Map());
    // Writes without taking a turn, so the flag stays set while no lock is held.
    first.WriteList({"/never-taken.mod"});

    HandOverSection second(receiver.Section.Path());
    ASSERT_TRUE(second.Open() && second.Map());
    std::future<bool> turn = std::async(std::launch::async, [&] { return second.TakeTurn(50ms); });
    ASSERT_EQ(turn.wait_for(kWaitLimit), std::future_status::ready);
    // The second sender gets the lock but gives up after 50 ms because the flag never clears. It
    // still holds the lock afterwards.
    EXPECT_FALSE(turn.get());
    EXPECT_FALSE(LockIsFree(receiver.Section.Path())) << "the turn is held until Close";
}

TEST(HandOverTurnTest, SendersStartedAtOnceAllArrive) {
    constexpr int kSenders = 6;
    ReceiverSection receiver;
    std::vector<pid_t> children;
    for (int i = 0; i < kSenders; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HandOverSection sender(receiver.Section.Path());
            // Exit status 2 marks a child that could not open or map the section.
            if (!sender.Open() || !sender.Map())
                ::_exit(2);
            // The result is ignored; the list is written whether or not the turn arrived in time.
            sender.TakeTurn(std::chrono::duration_cast<std::chrono::milliseconds>(kWaitLimit));
            sender.WriteList({"/sender-" + std::to_string(i) + ".mod", "/shared.xm"});
            sender.Close();
            ::_exit(0);
        }
        children.push_back(child);
    }

    // The receiver's ticks, faster than the program's.
    std::multiset<std::string> arrived;
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    // Polls until all 12 names have arrived or the deadline passes.
    while (arrived.size() < std::size_t{2 * kSenders} &&
           std::chrono::steady_clock::now() < deadline) {
        // Reads and clears in one round, letting the next waiting sender write.
        if (std::optional<std::vector<std::string>> names = receiver.Section.PendingNames()) {
            arrived.insert(names->begin(), names->end());
            receiver.Section.ClearPending();
        }
        std::this_thread::sleep_for(5ms);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status of 0 means the child opened, mapped, wrote and closed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A multiset counts duplicates, so "/shared.xm" must arrive exactly six times. A lost list or
    // a list taken twice would change the counts.
    std::multiset<std::string> expected;
    for (int i = 0; i < kSenders; ++i) {
        expected.insert("/sender-" + std::to_string(i) + ".mod");
        expected.insert("/shared.xm");
    }
    EXPECT_EQ(arrived, expected);
}

} // namespace
