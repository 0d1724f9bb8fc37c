#pragma once

#include <string>
#include <string_view>

// Whether a file may become an entry of the playlist.
//
// An entry names a regular file (symbolic links followed, no wildcards). Its path must survive
// the playlist file, whose lines hold the path between an apostrophe and the separator "','",
// so a path with a line feed, a carriage return or that separator is refused. So is a file of
// the kernel's own file systems (proc, sysfs, the device file system and the like): such files
// look regular but are windows into the running system (/proc/self/mem), not modules.
//
// The device file system reports itself as tmpfs; a tmpfs file counts as one of it when it lies
// on the file system mounted at /dev (that is, /dev is a mount point of its own and the file has
// its device number). Every call asks the system afresh; any thread.

struct EntryFileCheck {
    enum class Verdict {
        Ok,
        Missing, // no such file, or not a regular file (a folder, a device, a FIFO, a socket)
        Refused, // an existing regular file that no entry may name; `reason` says why
    };
    Verdict verdict = Verdict::Missing;
    // One short phrase ("its name holds a line feed", "it is on the proc file system"); empty
    // when the verdict is Ok.
    std::string reason;
};

// Looks at the file at `path`: missing first, then its name, then its file system.
EntryFileCheck CheckEntryFile(const std::string& path);

// The same rules for a folder whose files are to become entries: Missing when `path` names no
// folder (links followed); Refused, with the reason, when its path or its file system is one
// that no entry under it may have (so it need not be walked); else Ok.
EntryFileCheck CheckEntryFolder(const std::string& path);

// `name` on one line for a message: a backslash becomes "\\", line feed, carriage return and tab
// become "\n", "\r" and "\t", every other control byte and DEL become "\xHH". Other bytes, also
// those of UTF-8 sequences, stay as they are.
std::string OneLineName(std::string_view name);
