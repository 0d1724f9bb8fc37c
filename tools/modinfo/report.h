#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/render_path.h"
#include "sound/sound_library.h"

// What vorkalin-modinfo found out about one file, and the two forms in which it prints that.

struct Report {
    std::string file;  // the path as given: raw bytes, not necessarily UTF-8
    std::string error; // why the file could not be reported on; empty when it was
    std::string title; // UTF-8
    MIDASmoduleInfo info{};
    std::vector<std::string> instrumentNames; // UTF-8
    std::optional<SongDuration> duration;     // present when asked for
};

// `text` made safe to print on a terminal, and readable back to its bytes: a backslash becomes
// "\\", a line feed, carriage return or tab "\n", "\r" or "\t", and every other control
// character (U+0000 to U+001F, U+007F to U+009F) and every byte that is not part of valid UTF-8
// becomes "\xHH" per byte, with two lower-case hex digits. Everything else stays as it is.
std::string TerminalText(std::string_view text);

// The text form, without a line end. For a report with an error this is the line for stderr,
// "vorkalin-modinfo: FILE: ERROR"; otherwise the line for stdout, which starts "FILE: title".
// FILE is written through TerminalText. A duration that reached its ceiling shows as
// "duration longer than N s".
std::string TextLine(const Report& r);

// The JSON form: one object on one line, without a line end. "file" holds the path as a JSON
// string, where bytes that are not valid UTF-8 become U+FFFD; only then "fileBytes" follows,
// an array of the path's byte values (0 to 255), which names the file exactly. Then either
// "error", or the module's fields; a duration is "durationSeconds", or "durationLongerThan"
// when it reached its ceiling.
std::string JsonLine(const Report& r);
