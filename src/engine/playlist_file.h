#pragma once

#include <optional>
#include <string>

// Whether the file at `path` may be opened as a playlist and later be written over: a missing
// or empty file (a new playlist) or a text with at least one line holding the separator "','"
// may. Anything else is refused, so that a module or another file chosen by mistake is never
// replaced by a playlist: a file holding a NUL byte or no line with the separator, a file that
// exists but cannot be read, or one that is not a regular file. Returns the reason for a
// refusal, nothing when the file may be opened.
std::optional<std::string> WhyNotAPlaylistFile(const std::string& path);
