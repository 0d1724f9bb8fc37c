#pragma once

#include <string>
#include <string_view>

// Replacing a file's whole content so that a crash, a full disk or a failed write never leaves
// a truncated or half-written file behind: the bytes go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file is renamed over the target in one step.
//
// When the path names a symbolic link (or a chain of them), the file the link points to is
// replaced and the link stays a link, as a plain write through the link would have kept it; a
// link whose target does not exist gets its target created.

struct FileWriteResult {
    bool ok = false;
    // Why the write failed (the system's error text); empty on success.
    std::string error;
};

// The file that a write to `path` really replaces: `path` itself, or where the symbolic links
// it names lead (a relative link target counts from the link's own folder). Fails with ELOOP
// (in `*error`) after 40 links, as the system does; returns empty then.
std::string ResolveWriteTarget(const std::string& path, int* error = nullptr);

// Writes `bytes` as the complete new content of the file at `path` (see above for links). On
// failure the file is exactly as it was and no temporary file is left behind. A new file gets
// mode `newFileMode` (0666 when not given) minus the process's umask, applied by the system; a
// replaced file keeps its mode. The temporary file's name is short, so any legal target name
// can be written.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    int newFileMode = 0666);
