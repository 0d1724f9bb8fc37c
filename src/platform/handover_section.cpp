/*
 * Implements the hand-over section file and its byte layout. The receiver calls Create once and
 * then polls with TakePending, which reads and clears the flag with pread and pwrite and never
 * maps the file. A sender calls OpenLive and Map, then TakeTurn, and then WriteList. TakeTurn,
 * WriteList, IsPending and PendingNames all read View_, so Map must succeed before any of them.
 * The only state shared between processes is the file: byte 0 is the flag, the names follow it,
 * and the instance lock file records which file is live.
 */
#include "platform/handover_section.h"

#include "platform/instance_lock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The flag lives in a page that another process maps; an atomic that needed a lock would use a
// lock the other process cannot see.
static_assert(std::atomic_ref<unsigned char>::is_always_lock_free,
              "the pending flag is shared between processes");

constexpr auto kTurnPollInterval = std::chrono::milliseconds(10);

constexpr mode_t kSectionMode = 0600;
// The receiver copies the names out in reads of this size.
constexpr std::size_t kReadChunk = 64 * 1024;

// The mask 07777 keeps the setuid, setgid and sticky bits, so the mode must be exactly 0600, with
// none of them set.
bool IsOurRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == kSectionMode;
}

// Retries only when a signal interrupts the read. It returns -1 for any other failure, and it may
// return fewer bytes than asked for.
ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) {
    ssize_t got;
    do {
        got = ::pread(fd, buffer, count, offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

// For example, "/run/x/s" gives "/run/x", "s" gives "." and "/s" gives "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file of `size` bytes with mode 0600 in `folder`, given the name `name` only once it has
// its size and mode: an unnamed file (O_TMPFILE) linked in when the system has those, else a
// file made under `name` itself. The open file, or -1.
int MakeUnnamedThenLink(const std::string& folder, const std::string& name, std::size_t size) {
    // O_TMPFILE fails where the system or the file system lacks it; the code then falls back to an
    // exclusive create, which refuses any name that already exists.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kSectionMode);
    const bool unnamed = fd >= 0;
    if (!unnamed)
        fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, kSectionMode);
    if (fd < 0)
        return -1;
    // fchmod sets 0600 even when the umask narrowed the mode at open. ftruncate gives the file its
    // full size without writing its bytes.
    bool made = ::fchmod(fd, kSectionMode) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (made && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // The first form links the file through its /proc entry; the second is tried only when the
        // first fails.
        made = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
               ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
    }
    if (!made) {
        // Only the named fallback needs an unlink; an unnamed file disappears when it is closed.
        if (!unnamed)
            ::unlink(name.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::size_t WriteHandOverNames(std::span<unsigned char> section,
                               const std::vector<std::string>& names) {
    if (section.size() < 2)
        return 0;
    std::size_t at = 1;
    std::size_t written = 0;
    // For example, in a 10-byte section "abc" needs 5 bytes from byte 1 and fits, leaving `at` at
    // 5. "wxyz" then needs 6 of the 5 bytes left, so the loop stops.
    for (const std::string& name : names) {
        // The name, its zero byte and the list's end must all fit.
        if (section.size() - at < name.size() + 2)
            break;
        std::memcpy(section.data() + at, name.data(), name.size());
        at += name.size();
        section[at++] = 0;
        ++written;
    }
    // Each name that fits leaves at least one byte after it, so `at` is always inside the section
    // here.
    section[at] = 0;
    return written;
}

std::vector<std::string> ReadHandOverNames(std::span<const unsigned char> section) {
    std::vector<std::string> names;
    std::size_t at = 1;
    while (at < section.size()) {
        const auto* begin = section.data() + at;
        const auto* end =
            static_cast<const unsigned char*>(std::memchr(begin, 0, section.size() - at));
        // An empty name (end == begin) ends the list. A name with no zero byte before the
        // section's end is cut off and is dropped.
        if (end == nullptr || end == begin)
            break;
        names.emplace_back(reinterpret_cast<const char*>(begin), end - begin);
        at += static_cast<std::size_t>(end - begin) + 1;
    }
    return names;
}

std::optional<std::vector<std::string>> ReadHandOverNames(int fd, std::size_t fileSize,
                                                          std::size_t maxNames, bool* cut) {
    std::vector<std::string> names;
    // A name read only partly is never empty, so the end-of-list test in the loop applies only at
    // the start of a name, even when that start opens a new chunk.
    std::string name; // the name being read, which may go on in the next chunk
    std::vector<unsigned char> chunk(kReadChunk);
    *cut = false;
    for (std::size_t at = 1; at < fileSize;) {
        const ssize_t got =
            ReadAt(fd, chunk.data(), std::min(kReadChunk, fileSize - at), static_cast<off_t>(at));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // the file ended early
        const auto size = static_cast<std::size_t>(got);
        for (std::size_t i = 0; i < size;) {
            if (name.empty()) {
                if (chunk[i] == 0)
                    return names; // the empty string that ends the list
                // The limit is checked only when a non-empty name is about to start. A list of
                // exactly `maxNames` names therefore does not set `*cut`.
                if (names.size() == maxNames) {
                    *cut = true;
                    return names;
                }
            }
            const auto* begin = chunk.data() + i;
            const auto* zero = static_cast<const unsigned char*>(std::memchr(begin, 0, size - i));
            const std::size_t length = zero != nullptr ? zero - begin : size - i;
            name.append(reinterpret_cast<const char*>(begin), length);
            i += length;
            if (zero != nullptr) {
                names.push_back(std::move(name));
                name.clear();
                ++i;
            }
        }
        at += size;
    }
    return names; // a last name without its zero byte is not a name
}

std::string HandOverSection::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative $XDG_RUNTIME_DIR is ignored. The /tmp fallback adds the uid so that each user
    // gets a path of their own.
    if (runtime != nullptr && runtime[0] == '/') {
        std::string path = runtime;
        if (path.back() != '/')
            path += '/';
        return path + kName;
    }
    return "/tmp/" + std::string(kName) + "-" + std::to_string(::geteuid());
}

HandOverSection::HandOverSection(std::string path) : Path_(std::move(path)) {}

HandOverSection::~HandOverSection() {
    Close();
}

bool HandOverSection::OpenChecked(int flags) {
    Close();
    // The mode matters only when `flags` contain O_CREAT; Open passes none, so it never creates
    // the file.
    const int fd = ::open(Path_.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !IsOurRegularFile(status)) {
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    return true;
}

bool HandOverSection::Create() {
    Close();
    // Made under a name of its own and renamed into place: whatever stood at the path (an old
    // section, a file somebody cut short or opened to everyone) is replaced as a whole, and a
    // symbolic link there is replaced, not followed.
    const std::string fresh = Path_ + ".new-" + std::to_string(::getpid());
    ::unlink(fresh.c_str()); // left by a process of ours that had this number and was killed
    const int fd = MakeUnnamedThenLink(FolderOf(Path_), fresh, kSize);
    if (fd < 0)
        return false;
    struct stat status;
    // rename replaces the path in one step. fstat supplies the device and inode that the lock
    // file's note needs.
    if (::rename(fresh.c_str(), Path_.c_str()) != 0 || ::fstat(fd, &status) != 0) {
        ::unlink(fresh.c_str());
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    // When the note cannot be written, the file just put in place is removed, but only while the
    // path still names it.
    if (!InstanceLock::NameLiveSection(InstanceLock::PathFor(Path_),
                                       {status.st_dev, status.st_ino})) {
        Remove();
        Close();
        return false;
    }
    return true;
}

bool HandOverSection::Open() {
    return OpenChecked(0);
}

HandOverSection::LiveResult HandOverSection::OpenLive(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string lock = InstanceLock::PathFor(Path_);
    for (;;) {
        LiveResult result = LiveResult::NotFound;
        const bool running = InstanceLock::IsHeldByAnyone(lock);
        if (Open()) {
            // The file may open and still be refused: it may be short, no instance may be running,
            // or it may not be the section that the lock file names, such as one left from an
            // earlier run.
            if (running && StillWhole() && IsNamedLive())
                return LiveResult::Ready;
            result = LiveResult::NotUsable;
            Close();
        }
        // A running instance that is still starting makes its section soon; without one, nobody
        // ever will.
        if (!running || std::chrono::steady_clock::now() >= deadline)
            return result;
        std::this_thread::sleep_for(kTurnPollInterval);
    }
}

bool HandOverSection::IsNamedLive() const {
    struct stat status;
    const std::optional<InstanceLock::FileId> live =
        InstanceLock::LiveSection(InstanceLock::PathFor(Path_));
    // Compares the open file's device and inode with the note, not the file at the path, which may
    // have changed since.
    return live && ::fstat(Fd_, &status) == 0 &&
           *live == InstanceLock::FileId{status.st_dev, status.st_ino};
}

bool HandOverSection::IsStillAtPath() const {
    if (Fd_ < 0)
        return false;
    // The open file's identity never changes: asked once, not at every tick.
    if (!Identity_) {
        struct stat ours;
        if (::fstat(Fd_, &ours) != 0)
            return false;
        Identity_.emplace(ours.st_dev, ours.st_ino);
    }
    struct stat there;
    // lstat is used so that a symbolic link at the path never counts as this file.
    return ::lstat(Path_.c_str(), &there) == 0 && Identity_->first == there.st_dev &&
           Identity_->second == there.st_ino;
}

HandOverTake HandOverSection::TakePending(std::size_t maxNames) {
    HandOverTake take;
    take.status = HandOverTake::Status::Damaged;
    // The status stays Damaged until a step succeeds; each early return below reports it.
    if (Fd_ < 0 || !StillWhole())
        return take;
    unsigned char flag = 0;
    if (ReadAt(Fd_, &flag, 1, 0) != 1)
        return take;
    if (flag == 0) {
        take.status = HandOverTake::Status::NothingPending;
        return take;
    }
    std::optional<std::vector<std::string>> names =
        ReadHandOverNames(Fd_, kSize, maxNames, &take.cut);
    // A file cut short while the names were read is damaged, whatever the reads returned.
    if (!names || !StillWhole())
        return take;
    // A failed write returns Damaged with no names and the flag left set.
    const unsigned char cleared = 0;
    if (::pwrite(Fd_, &cleared, 1, 0) != 1)
        return take;
    take.names = std::move(*names);
    take.status = HandOverTake::Status::Taken;
    return take;
}

bool HandOverSection::StillWhole() const {
    struct stat status;
    return ::fstat(Fd_, &status) == 0 && IsOurRegularFile(status) &&
           static_cast<std::size_t>(status.st_size) == kSize;
}

bool HandOverSection::Map() {
    // A second Map returns early so an existing mapping is never leaked or replaced.
    if (View_ != nullptr)
        return true;
    if (Fd_ < 0)
        return false;
    // Touching a page beyond the end of a shortened file would raise SIGBUS.
    if (!StillWhole())
        return false;
    void* view = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, Fd_, 0);
    if (view == MAP_FAILED)
        return false;
    View_ = static_cast<unsigned char*>(view);
    return true;
}

std::optional<bool> HandOverSection::PeekPending() const {
    if (Fd_ < 0)
        return std::nullopt;
    if (!StillWhole())
        return std::nullopt;
    unsigned char flag = 0;
    ssize_t got;
    // Retries the one-byte read when a signal interrupts it, as ReadAt does.
    do {
        got = ::pread(Fd_, &flag, 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got != 1)
        return std::nullopt;
    return flag != 0;
}

void HandOverSection::Unmap() {
    if (View_ == nullptr)
        return;
    ::munmap(View_, kSize);
    View_ = nullptr;
}

void HandOverSection::Close() {
    Unmap();
    if (Fd_ < 0)
        return;
    ::close(Fd_);
    Fd_ = -1;
    // Forgetting the identity makes IsStillAtPath ask fstat again for the next file this object
    // opens.
    Identity_.reset();
}

void HandOverSection::Remove() {
    if (Fd_ < 0)
        return;
    struct stat ours;
    struct stat there;
    // Unlinks only while the path still names the open file, so a newer section made by another
    // Create stays.
    if (::fstat(Fd_, &ours) == 0 && ::lstat(Path_.c_str(), &there) == 0 &&
        ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
        ::unlink(Path_.c_str());
}

bool HandOverSection::IsPending() const {
    return std::atomic_ref<unsigned char>(View_[0]).load(std::memory_order_acquire) != 0;
}

void HandOverSection::ClearPending() {
    std::atomic_ref<unsigned char>(View_[0]).store(0, std::memory_order_release);
}

std::size_t HandOverSection::WriteList(const std::vector<std::string>& names) {
    // The names are written before the flag, and the release store publishes them, so a receiver
    // that sees 1 also sees every name.
    const std::size_t written = WriteHandOverNames({View_, kSize}, names);
    std::atomic_ref<unsigned char>(View_[0]).store(1, std::memory_order_release);
    return written;
}

std::optional<std::vector<std::string>> HandOverSection::PendingNames() const {
    if (!IsPending())
        return std::nullopt;
    return ReadHandOverNames({View_, kSize});
}

bool HandOverSection::TakeTurn(std::chrono::milliseconds limit) {
    // Blocks until the sender holding the lock closes its file. The lock is retried only when a
    // signal interrupts it.
    while (::flock(Fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 10 ms: with the default 2000 ms, that is about 200 looks before it gives up.
    while (IsPending()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kTurnPollInterval);
    }
    return true;
}
