#pragma once

#include <string>
#include <string_view>

// Replacing a file's whole content so that a crash, a full disk or a failed write never leaves
// a truncated or half-written file behind: the bytes go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file is renamed over the target in one step.

struct FileWriteResult {
    bool ok = false;
    // Why the write failed (the system's error text); empty on success.
    std::string error;
};

// Writes `bytes` as the complete new content of the file at `path`. On failure the file at
// `path` is exactly as it was and no temporary file is left behind. A new file gets mode
// 0666 minus the umask, or `newFileMode` when given; a replaced file keeps its mode.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    int newFileMode = -1);
