#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// The lock that makes one process the program's running instance, and the note in its file of
// which hand-over section is live.
//
// The running instance holds an exclusive lock (flock) on the file kName beside the hand-over
// section for its whole life; the system releases it when the process ends, however it ends. A
// start that gets the lock runs as the program's instance, one that cannot hands its files over.
// The file itself stays in its folder for ever: removing a lock file that others may be opening
// would let two processes hold "the" lock at once.
//
// The file's bytes name the live hand-over section by device and inode (see HandOverSection),
// written in place in a fixed width, so a reader never sees a shorter note than was written.
//
// The file is opened without following symbolic links and used only when it is a regular file
// of the calling process's effective user. An object is used by one thread at a time. No Qt.
class InstanceLock {
public:
    // The lock file beside the hand-over section at `sectionPath`.
    static std::string PathFor(const std::string& sectionPath);

    explicit InstanceLock(std::string path);
    // Releases the lock.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the exclusive lock without waiting, creating the file (mode 0600) when it is missing.
    // True when this object holds the lock now.
    bool TryAcquire();
    bool IsHeld() const { return Fd_ >= 0; }
    const std::string& Path() const { return Path_; }

    // Whether any process (this one included) holds the exclusive lock on the file at `path`.
    static bool IsHeldByAnyone(const std::string& path);

    // The live section's identity as the lock file names it.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    // Writes `live` into the lock file at `path` (created when missing). False when it could not.
    static bool NameLiveSection(const std::string& path, FileId live);
    // The section the lock file at `path` names as live; nothing when it names none.
    static std::optional<FileId> LiveSection(const std::string& path);

private:
    std::string Path_;
    int Fd_ = -1;
};
