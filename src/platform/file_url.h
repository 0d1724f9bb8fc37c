#pragma once

#include <optional>
#include <string>
#include <string_view>

// Local files as URLs and back: what drops from a file manager and the desktop's remote controls
// hand the program, and what the program tells a remote control about its current title. Paths
// are the bytes the system takes; nothing here looks at the file itself.

// The file URL of a local path: "file://" and the path with every byte that is not unreserved
// (RFC 3986) or '/' percent-encoded.
std::string FileUrlOf(std::string_view path);

// The local path that a "file:" URL names, or nothing when it names none.
//
// The scheme is "file" in any letter case. After it comes either an authority ("//" and a host)
// whose host is empty or "localhost" (in any letter case), or no authority at all; any other host
// is another machine and is refused. The path must be absolute (start with '/'). It ends at a '?'
// or '#' (query and fragment name no file); every "%HH" in it becomes the byte HH, so a name that
// is not valid UTF-8 comes back exactly; a '%' that is not followed by two hex digits stays as it
// is. A path that would hold a NUL byte is refused: no file has such a name, and the system would
// take the part before it for another file. Leading and trailing white space is not removed.
std::optional<std::string> LocalPathOfFileUrl(std::string_view url);
