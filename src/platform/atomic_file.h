#pragma once

#include <string>
#include <string_view>

#include "platform/pending_file.h"

// Replacing a file's whole content so that a crash, a kill, a full disk or a failed write never
// leaves a truncated or half-written file behind: the bytes go to a PendingFile (see
// pending_file.h), which takes the target's place in one step once they are all on the disk.
//
// When the path names a symbolic link (or a chain of them), the file the link points to is
// replaced and the link stays a link, as a plain write through the link would have kept it; a
// link whose target does not exist gets its target created. Only regular files are replaced: a
// target that is a device, a FIFO, a socket or a folder is refused, and nothing is written.

struct FileWriteResult {
    bool ok = false;
    // Why the write failed (the system's error text, or why the target is refused); empty on
    // success.
    std::string error;
};

// Writes `bytes` as the complete new content of the file at `path` (see above for links). On
// failure the file is exactly as it was and no temporary file is left behind. A new file gets
// mode `newFileMode` (0666 when not given) minus the process's umask, applied by the system; a
// replaced file keeps its mode. Any legal target name can be written.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    int newFileMode = 0666);
