#pragma once

#include <string>

// A new file that appears at its path only once it is complete, replacing what was there in one
// step.
//
// Open starts the file in the folder of the file it is to replace and hands out its descriptor;
// the caller writes the whole content through it. Commit flushes the file to the disk, puts it in
// place of the target with a rename and flushes the folder, so that the path shows either the
// old file or the complete new one, never a mixture or a truncated file. A file discarded, or one
// whose Commit failed, leaves the target and its folder exactly as they were.
//
// The target: when the path names a symbolic link (or a chain of them), the file the link
// points to is replaced and the link stays a link, as a plain write through the link would have
// kept it; a link whose target does not exist gets its target created. Only a regular file is
// ever replaced: a target that is a device, a FIFO, a socket or a folder is refused with that
// reason ("it is a device, not a regular file") before anything is made, and checked again
// before the rename. A new file gets the mode given to Open minus the process's umask, applied by
// the system; a replaced file keeps its mode.
//
// While it is written the file has no name (Linux's O_TMPFILE): a process killed at any moment
// leaves no trace, except in the instant between Commit's link and its rename, when the complete
// new file stands beside the untouched target under a name of ".vk" and 8 random letters. Where
// the file system cannot make unnamed files, the file is a named one of that form from Open on
// (TemporaryPath says which); Commit, Discard and failures remove it as before, but a process
// killed while writing leaves it behind. Temporary names are short, so any legal target name can
// be written.
//
// One object writes one file at a time; it is not shared between threads.
class PendingFile {
public:
    PendingFile() = default;
    // Discards a file that was not committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Starts a new, empty file that is to replace the file at `path` (see above). A file this
    // object held before is discarded first. False when it could not; Error() says why, and
    // nothing was made.
    bool Open(const std::string& path, int newFileMode = 0666);
    // The new file's descriptor, open for reading and writing, from Open until Commit or
    // Discard; -1 otherwise. The caller writes through it, seeks in it, but never closes it.
    int Descriptor() const { return Fd_; }
    // Flushes the file to the disk, puts it in place of the target and flushes the folder. False
    // when that failed; Error() says why, and the target is as it was with nothing left beside
    // it. The descriptor is closed either way.
    bool Commit();
    // Drops the new file, if any, without touching the target.
    void Discard();

    // The new file's path while it has a name (only where the file system cannot make unnamed
    // files, from Open until Commit or Discard); empty otherwise.
    const std::string& TemporaryPath() const { return TempPath_; }
    // Why the last Open or Commit failed, in one short phrase (the system's error text, or the
    // reason a target is refused).
    const std::string& Error() const { return Error_; }

private:
    bool Fail(std::string why);
    bool Fail(int error);

    std::string Target_;
    std::string Folder_; // the target's folder with its trailing '/', or "" for the current one
    std::string TempPath_;
    int Fd_ = -1;
    std::string Error_;
};

// The file that a write to `path` really replaces: `path` itself, or where the symbolic links
// it names lead (a relative link target counts from the link's own folder). Fails with ELOOP
// (in `*error`) after 40 links, as the system does; returns empty then.
std::string ResolveWriteTarget(const std::string& path, int* error = nullptr);

// For tests only: the steps of a PendingFile at which a hook runs, and a way to behave as on a
// file system without unnamed files. Set it while no file is being written; it applies to files
// opened afterwards, in the whole process.
enum class PendingFileStep {
    Created, // the new, empty file exists (unnamed, or under its temporary name)
    Synced,  // its content is on the disk
    Linked,  // the unnamed file got its temporary name (never without unnamed files)
    Renamed, // it replaced the target; the folder is not flushed yet
};
struct PendingFileTestSeam {
    bool namedOnly = false;
    void (*atStep)(PendingFileStep step, const std::string& temporaryPath) = nullptr;
};
void SetPendingFileTestSeam(const PendingFileTestSeam& seam);
