/*
 * Manages the lock file that sits next to the hand-over section. The running instance keeps an
 * exclusive flock on it, and other starts test for that lock with a non-blocking shared lock. The
 * same file holds a fixed-width note of the live section's device and inode, written by
 * NameLiveSection and read by LiveSection. Every open goes through OpenOwn, which refuses links
 * and files that are not regular files of the effective user.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSuffix = ".lock";
// "<device> <inode>\n", each number in 20 digits.
constexpr int kNoteSize = 42;

// Opens the lock file at `path` (creating it when `flags` say so) and checks that it is our
// own regular file; -1 otherwise.
int OpenOwn(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat status;
    // The owner and file type are checked here, but the mode is not, unlike the section file's
    // checks.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string InstanceLock::PathFor(const std::string& sectionPath) {
    return sectionPath + kSuffix;
}

InstanceLock::InstanceLock(std::string path) : Path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (Fd_ >= 0)
        ::close(Fd_);
}

bool InstanceLock::TryAcquire() {
    if (Fd_ >= 0)
        return true;
    const int fd = OpenOwn(Path_, O_RDWR | O_CREAT);
    if (fd < 0)
        return false;
    // LOCK_NB makes a second start fail at once instead of waiting for the running instance to
    // end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    return true;
}

bool InstanceLock::IsHeldByAnyone(const std::string& path) {
    const int fd = OpenOwn(path, O_RDONLY);
    if (fd < 0)
        return false;
    // The shared lock fails with EWOULDBLOCK only while an exclusive lock is held. Because this is
    // a separate open file, a lock held by this process conflicts too.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops a shared lock just taken
    return held;
}

bool InstanceLock::NameLiveSection(const std::string& path, FileId live) {
    const int fd = OpenOwn(path, O_WRONLY | O_CREAT);
    if (fd < 0)
        return false;
    char note[kNoteSize + 1];
    // The buffer has 43 bytes: the 42 characters plus the terminating NUL that snprintf writes.
    std::snprintf(note, sizeof note, "%020" PRIuMAX " %020" PRIuMAX "\n",
                  static_cast<std::uintmax_t>(live.device),
                  static_cast<std::uintmax_t>(live.inode));
    // Overwrites from byte 0 without truncating the file, so a reader never sees it empty or half
    // as long.
    const bool written = ::pwrite(fd, note, kNoteSize, 0) == kNoteSize;
    ::close(fd);
    return written;
}

std::optional<InstanceLock::FileId> InstanceLock::LiveSection(const std::string& path) {
    const int fd = OpenOwn(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    char note[kNoteSize + 1] = {};
    const ssize_t got = ::pread(fd, note, kNoteSize, 0);
    ::close(fd);
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    // A note shorter than 42 bytes is refused; for example, a lock file just created is empty, so
    // `got` is 0. The zeroed buffer keeps sscanf within the bytes read.
    if (got != kNoteSize || std::sscanf(note, "%20" SCNuMAX " %20" SCNuMAX, &device, &inode) != 2)
        return std::nullopt;
    return FileId{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}
