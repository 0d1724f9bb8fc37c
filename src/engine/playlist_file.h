#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The playlist file's rule, shared by reading (lpMIDASPlayer::ReadList) and by the checks made
// before a file is opened as a playlist.
//
// A playlist file is a regular file without NUL bytes whose every line that is not empty has
// the entry form: an apostrophe, the path, the separator "','", the module name, an apostrophe.
// Lines end at a line feed; carriage return bytes are not looked at wherever they stand, so the
// program's own lines (ending in apostrophe CR CR LF) and lines ending in LF or CR LF all count.
// The separator is the first "','" after the opening apostrophe; it must end before the closing
// apostrophe. A missing or empty file is a new, empty playlist. Anything else (a file that
// cannot be read, one that is no regular file or too large, one with a NUL byte or with a line
// of another form) is no playlist, and is neither read into the list nor ever written over.

// Why the file at `path` is no playlist file, as one short phrase naming the first fault ("it
// holds binary data", "line 3 is no playlist entry", the system's reason); nothing when it is a
// playlist file, is empty or does not exist.
std::optional<std::string> WhyNotAPlaylistFile(const std::string& path);

// A name for the list of a run whose stored playlist file `refused` was no playlist: beside it,
// the first of "<name>-1.VPL", "<name>-2.VPL", ... that names nothing yet, where <name> is the
// file's name without its extension (the part from its last '.' on, unless that is the whole
// name). When no such name has at most `maxBytes` bytes, the same is tried in `dataFolder` (not
// when it is empty), then "vorKalin-<n>.VPL" there. Nothing when none fits. Names are only
// looked at (a dangling symbolic link counts as taken), not created.
std::optional<std::string> SpareListFileName(const std::string& refused,
                                             const std::string& dataFolder, std::size_t maxBytes);
