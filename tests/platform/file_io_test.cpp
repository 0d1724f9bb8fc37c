// Reading whole files from any path a user may hand us, and replacing files atomically: only
// regular files, with nothing left behind by a failure or a kill, also where the file system
// cannot make unnamed files.

#include "platform/atomic_file.h"
#include "platform/whole_file.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets the umask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : Old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(Old_); }

private:
    mode_t Old_;
};

struct ReadCase {
    const char* name;
    // Makes the thing to read in `folder` and returns its path.
    std::string (*make)(const TempFolder& folder);
    WholeFile::Status status;
    const char* reason;
    const char* bytes;
};

const ReadCase kReadCases[] = {
    {"RegularFile",
     [](const TempFolder& f) {
         WriteFileBytes(f / "a", "0123456789");
         return f / "a";
     },
     WholeFile::Status::Ok, "", "0123456789"},
    {"EmptyFile",
     [](const TempFolder& f) {
         WriteFileBytes(f / "a", "");
         return f / "a";
     },
     WholeFile::Status::Ok, "", ""},
    {"OneByteOverTheLimit",
     [](const TempFolder& f) {
         WriteFileBytes(f / "a", "0123456789A");
         return f / "a";
     },
     WholeFile::Status::TooLarge, "larger than 10 bytes", ""},
    // A huge sparse file costs no disk, and must cost no memory either.
    {"HugeSparseFile",
     [](const TempFolder& f) {
         const int fd = ::open((f / "huge").c_str(), O_WRONLY | O_CREAT, 0644);
         EXPECT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
         ::close(fd);
         return f / "huge";
     },
     WholeFile::Status::TooLarge, "larger than 10 bytes", ""},
    {"Missing", [](const TempFolder& f) { return f / "none"; }, WholeFile::Status::Unreadable,
     "No such file or directory", ""},
    {"Folder", [](const TempFolder& f) { return f.Path.string(); },
     WholeFile::Status::NotRegularFile, "not a regular file", ""},
    // Opening a FIFO without a writer would block for ever.
    {"Fifo",
     [](const TempFolder& f) {
         EXPECT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
         return f / "fifo";
     },
     WholeFile::Status::NotRegularFile, "not a regular file", ""},
    {"CharacterDevice", [](const TempFolder&) { return std::string("/dev/zero"); },
     WholeFile::Status::NotRegularFile, "not a regular file", ""},
    {"LinkToARegularFile",
     [](const TempFolder& f) {
         WriteFileBytes(f / "a", "linked");
         fs::create_symlink("a", f / "link");
         return f / "link";
     },
     WholeFile::Status::Ok, "", "linked"},
};

class ReadWholeFileTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
    TempFolder folder;
    const std::string path = GetParam().make(folder);
    const WholeFile file = ReadWholeFile(path, 10);
    EXPECT_EQ(file.status, GetParam().status);
    EXPECT_EQ(file.Reason(), GetParam().reason);
    EXPECT_EQ(file.bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(FileIo, ReadWholeFileTest, testing::ValuesIn(kReadCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A file within the limit whose bytes do not fit into memory is said to be that, not unreadable.
// The memory is cut in a child process, so the test's own process keeps all of its memory.
TEST(ReadWholeFile, BytesThatDoNotFitIntoMemoryAreOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its memory up front; a cut address space aborts it";
#else
    TempFolder folder;
    const std::string path = folder / "big";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, off_t{512} << 20), 0); // sparse: no disk used
    ::close(fd);

    const pid_t child = ::fork();
    if (child == 0) {
        // Room for what the process holds now and a little more, not for 512 MiB.
        std::ifstream status("/proc/self/status");
        std::string line;
        long long virtualKiB = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                virtualKiB = std::stoll(line.substr(7));
        const rlimit limit{static_cast<rlim_t>(virtualKiB + 64 * 1024) * 1024,
                           static_cast<rlim_t>(virtualKiB + 64 * 1024) * 1024};
        if (virtualKiB == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        const WholeFile file = ReadWholeFile(path, std::size_t{1} << 30);
        ::_exit(file.status == WholeFile::Status::OutOfMemory && file.Reason() == "out of memory" &&
                        file.bytes.empty()
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported as out of memory, 2: no limit set";
#endif
}

TEST(AtomicWrite, AnyLegalNameCanBeWritten) {
    TempFolder folder;
    for (const std::size_t length : {1u, 200u, 247u, 248u, 255u}) {
        const std::string path = folder / std::string(length, 'n');
        const FileWriteResult result = WriteFileAtomically(path, "x");
        EXPECT_TRUE(result.ok) << length << ": " << result.error;
        EXPECT_EQ(ReadFileBytes(path), "x") << length;
    }
    EXPECT_EQ(folder.FileNames().size(), 5u);
}

TEST(AtomicWrite, NewFilesTakeTheUmaskReplacedFilesKeepTheirMode) {
    TempFolder folder;
    const ScopedUmask mask(027);
    ASSERT_TRUE(WriteFileAtomically(folder / "plain", "a").ok);
    EXPECT_EQ(ModeOf(folder / "plain"), 0640u);
    ASSERT_TRUE(WriteFileAtomically(folder / "private", "a", 0600).ok);
    EXPECT_EQ(ModeOf(folder / "private"), 0600u);
    ::chmod((folder / "plain").c_str(), 0604);
    ASSERT_TRUE(WriteFileAtomically(folder / "plain", "b").ok);
    EXPECT_EQ(ModeOf(folder / "plain"), 0604u);
}

TEST(AtomicWrite, LinksAreFollowedToTheFileTheyName) {
    TempFolder folder;
    fs::create_directories(folder.Path / "a" / "b");
    WriteFileBytes(folder / "a/b/real", "old");
    // A chain: top -> a/middle -> b/real, each relative to its own folder.
    fs::create_symlink("b/real", folder.Path / "a" / "middle");
    fs::create_symlink("a/middle", folder.Path / "top");
    ASSERT_TRUE(WriteFileAtomically(folder / "top", "new").ok);
    EXPECT_TRUE(fs::is_symlink(folder.Path / "top"));
    EXPECT_TRUE(fs::is_symlink(folder.Path / "a" / "middle"));
    EXPECT_EQ(ReadFileBytes(folder / "a/b/real"), "new");
}

TEST(AtomicWrite, ALinkLoopFailsAndWritesNothing) {
    TempFolder folder;
    fs::create_symlink("two", folder.Path / "one");
    fs::create_symlink("one", folder.Path / "two");
    const FileWriteResult result = WriteFileAtomically(folder / "one", "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::strerror(ELOOP));
    EXPECT_EQ(folder.FileNames().size(), 2u);
}

// Other threads of the program (Qt's, SDL's) create files at any moment: a write must never
// open a window in which the process's umask is 0, or their files would be world-writable.
TEST(AtomicWrite, TheUmaskNeverChangesWhileWriting) {
    TempFolder folder;
    const ScopedUmask mask(022);
    std::atomic<bool> done{false};
    std::atomic<int> worldWritable{0};
    std::thread creator([&] {
        const std::string path = folder / "probe";
        while (!done.load()) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0)
                continue;
            struct stat st {};
            ::fstat(fd, &st);
            if ((st.st_mode & 0002) != 0)
                ++worldWritable;
            ::close(fd);
            ::unlink(path.c_str());
        }
    });
    for (int i = 0; i < 3000 && worldWritable.load() == 0; ++i) {
        const std::string target = folder / ("t" + std::to_string(i));
        WriteFileAtomically(target, "x");
        ::unlink(target.c_str());
    }
    done = true;
    creator.join();
    EXPECT_EQ(worldWritable.load(), 0);
}

// Sets the pending files' test seam for the life of the object.
class ScopedSeam {
public:
    explicit ScopedSeam(const PendingFileTestSeam& seam) { SetPendingFileTestSeam(seam); }
    ~ScopedSeam() { SetPendingFileTestSeam({}); }
};

bool IsTemporaryName(const std::string& name) {
    return name.size() == 11 && name.rfind(".vk", 0) == 0;
}

// Whatever is in the way, in either way of making the new file and also behind a link, is left
// as it was, and nothing is made beside it.
class RefusedTarget : public testing::TestWithParam<SpecialFileKind> {};

TEST_P(RefusedTarget, IsLeftAsItWasAndNamedInTheError) {
    const SpecialFileKind& kind = GetParam();
    for (const bool namedOnly : {false, true}) {
        for (const bool behindALink : {false, true}) {
            SCOPED_TRACE(std::string(namedOnly ? "named only" : "unnamed") +
                         (behindALink ? ", behind a link" : ""));
            const ScopedSeam seam({namedOnly, nullptr});
            TempFolder folder;
            const std::string target = folder / "target";
            const std::string made = MakeSpecialFile(kind, target);
            if (!made.empty())
                GTEST_SKIP() << made;
            std::vector<std::string> before = {"target"};
            std::string path = target;
            if (behindALink) {
                fs::create_symlink("target", folder.Path / "link");
                path = folder / "link";
                before.push_back("link");
            }

            const FileWriteResult result = WriteFileAtomically(path, "bytes");
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, kind.reason);
            EXPECT_EQ(TypeAt(target), kind.type);
            std::vector<std::string> after = folder.FileNames();
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtomicWrite, RefusedTarget, testing::ValuesIn(kSpecialFileKinds),
                         [](const auto& row) { return std::string(row.param.name); });

// A folder made in `base`, removed with everything in it when the object goes. Path is empty
// when it could not be made.
class FolderIn {
public:
    explicit FolderIn(const std::string& base) {
        std::string pattern = base + "/vorkalin-kill-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            Path = pattern;
    }
    ~FolderIn() {
        std::error_code ignored;
        if (!Path.empty())
            fs::remove_all(Path, ignored);
    }
    FolderIn(const FolderIn&) = delete;
    FolderIn& operator=(const FolderIn&) = delete;

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Path))
            names.push_back(item.path().filename().string());
        return names;
    }

    std::string Path;
};

bool MakesUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

PendingFileStep gKillAt = PendingFileStep::Created;

void KillAtTheStep(PendingFileStep step, const std::string&) {
    if (step == gKillAt)
        ::raise(SIGKILL);
}

struct KillFolder {
    const char* name;
    std::string (*base)();
};

// The file systems the tests meet: the system's temporary folder, the folder the tests run in
// (the build's, often on an overlay) and shared memory (tmpfs).
const KillFolder kKillFolders[] = {
    {"TemporaryFolder", [] { return fs::temp_directory_path().string(); }},
    {"WorkFolder", [] { return fs::current_path().string(); }},
    {"SharedMemory", [] { return std::string("/dev/shm"); }},
};

class KillDuringSave : public testing::TestWithParam<KillFolder> {};

// A process killed at any step of a save leaves the old file or the complete new one, and
// nothing else, but for the instant between link and rename: then the complete new file stands
// beside the old one under its temporary name.
TEST_P(KillDuringSave, LeavesTheOldOrTheNewFileAndNothingElse) {
    const std::string base = GetParam().base();
    FolderIn folder(base);
    if (folder.Path.empty())
        GTEST_SKIP() << "cannot make a folder in " << base;
    if (!MakesUnnamedFiles(folder.Path))
        GTEST_SKIP() << base << " cannot make unnamed files: a kill there leaves the named "
                     << "temporary file (WithoutUnnamedFilesANamedTemporaryFileStandsIn)";
    const std::string target = folder.Path + "/settings";
    for (const PendingFileStep step : {PendingFileStep::Created, PendingFileStep::Synced,
                                       PendingFileStep::Linked, PendingFileStep::Renamed}) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)) +
                         (replacing ? ", replacing" : ", new file"));
            if (replacing)
                WriteFileBytes(target, "old");
            gKillAt = step;
            const pid_t child = ::fork();
            if (child == 0) {
                SetPendingFileTestSeam({false, KillAtTheStep});
                WriteFileAtomically(target, "new");
                ::_exit(0);
            }
            ASSERT_GT(child, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            const bool inPlace = step == PendingFileStep::Renamed;
            std::vector<std::string> left;
            for (const std::string& name : folder.FileNames()) {
                if (name == "settings") {
                    EXPECT_EQ(ReadFileBytes(target), inPlace ? "new" : "old");
                } else if (step == PendingFileStep::Linked && IsTemporaryName(name)) {
                    EXPECT_EQ(ReadFileBytes(folder.Path + "/" + name), "new");
                    ::unlink((folder.Path + "/" + name).c_str());
                } else {
                    left.push_back(name);
                }
            }
            EXPECT_EQ(left, std::vector<std::string>{});
            EXPECT_EQ(fs::exists(target), replacing || inPlace);
            ::unlink(target.c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtomicWrite, KillDuringSave, testing::ValuesIn(kKillFolders),
                         [](const auto& row) { return std::string(row.param.name); });

struct SeenStep {
    PendingFileStep step;
    std::string temporaryPath;
    bool temporaryFileExists;
};
std::vector<SeenStep> gSeenSteps;

void RecordStep(PendingFileStep step, const std::string& temporaryPath) {
    gSeenSteps.push_back({step, temporaryPath,
                          !temporaryPath.empty() && ::access(temporaryPath.c_str(), F_OK) == 0});
}

// Where the file system cannot make unnamed files, a named temporary file beside the target
// takes their place: the same modes, the same result, and a failure still leaves nothing.
TEST(AtomicWrite, WithoutUnnamedFilesANamedTemporaryFileStandsIn) {
    TempFolder folder;
    const ScopedSeam seam({true, RecordStep});
    const ScopedUmask mask(027);
    const std::string path = folder / "plain";

    gSeenSteps.clear();
    ASSERT_TRUE(WriteFileAtomically(path, "a").ok);
    EXPECT_EQ(ReadFileBytes(path), "a");
    EXPECT_EQ(ModeOf(path), 0640u);
    ASSERT_EQ(gSeenSteps.size(), 3u);
    EXPECT_EQ(gSeenSteps[0].step, PendingFileStep::Created);
    EXPECT_EQ(gSeenSteps[1].step, PendingFileStep::Synced);
    EXPECT_EQ(gSeenSteps[2].step, PendingFileStep::Renamed);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(gSeenSteps[i].temporaryFileExists) << i;
        EXPECT_EQ(fs::path(gSeenSteps[i].temporaryPath).parent_path(), folder.Path);
        EXPECT_TRUE(IsTemporaryName(fs::path(gSeenSteps[i].temporaryPath).filename().string()))
            << gSeenSteps[i].temporaryPath;
    }

    ::chmod(path.c_str(), 0604);
    ASSERT_TRUE(WriteFileAtomically(path, "b").ok);
    EXPECT_EQ(ModeOf(path), 0604u);
    {
        FileSizeLimit full(1);
        const FileWriteResult result = WriteFileAtomically(path, "too long");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, std::strerror(EFBIG));
    }
    EXPECT_EQ(ReadFileBytes(path), "b");
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"plain"});
}

} // namespace
