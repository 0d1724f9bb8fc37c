#include "engine/playlist_file.h"
#include "engine/lp_midas_player.h"

#include "platform/current_directory.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Between the path and the module name on every line.
constexpr std::string_view Separator = "','";
// Every line ends so: the closing apostrophe, then CR CR LF.
constexpr std::string_view LineEnd = "'\r\r\n";

// A playlist file larger than this is not read: at about 100 bytes a line it would hold
// millions of entries, far more than anyone keeps.
constexpr std::size_t MaxListFileBytes = 512u * 1024 * 1024;

// A new playlist file's mode; the process's umask still applies.
constexpr int NewListFileMode = 0644;

// Spare names tried in one folder before the next place is tried.
constexpr int MaxSpareNumber = 9999;

struct ListEntry {
    std::string_view path;
    std::string_view moduleName;
};

// The path and module name of `line` (carriage returns already dropped) when it has the entry
// form; nothing otherwise.
std::optional<ListEntry> EntryOfLine(std::string_view line) {
    if (line.size() < 2 + Separator.size() || line.front() != '\'' || line.back() != '\'')
        return std::nullopt;
    const std::size_t p = line.find(Separator, 1);
    if (p == std::string_view::npos || p + Separator.size() > line.size() - 1)
        return std::nullopt;
    const std::size_t nameStart = p + Separator.size();
    return ListEntry{line.substr(1, p - 1), line.substr(nameStart, line.size() - 1 - nameStart)};
}

// The entries of a whole playlist file as read (carriage returns dropped from `bytes` here),
// or why it is none. A missing file is an empty playlist.
std::optional<std::string> ParseListFile(WholeFile& file, std::vector<ListEntry>& entries) {
    if (!file.Ok()) {
        if (file.status == WholeFile::Status::Unreadable && file.error == ENOENT)
            return {};
        return file.Reason();
    }
    std::string& bytes = file.bytes;
    if (bytes.find('\0') != std::string::npos)
        return "it holds binary data";
    std::erase(bytes, '\r');

    std::string_view rest = bytes;
    std::size_t lineNumber = 0;
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty())
            continue;
        const std::optional<ListEntry> entry = EntryOfLine(line);
        if (!entry) {
            entries.clear();
            return "line " + std::to_string(lineNumber) + " is no playlist entry";
        }
        entries.push_back(*entry);
    }
    return {};
}

bool NameIsFree(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::optional<std::string> FreeNumberedName(const std::string& folder, const std::string& stem,
                                            std::size_t maxBytes) {
    for (int n = 1; n <= MaxSpareNumber; ++n) {
        const std::string file = stem + "-" + std::to_string(n) + ".VPL";
        const std::string name = folder.empty() ? file : JoinPath(folder, file);
        if (name.size() > maxBytes)
            return std::nullopt; // the names only grow from here
        if (NameIsFree(name))
            return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> lpMIDASPlayer::ReadList(const std::string& name) {
    if (name != NoFileSpec)
        ListFile = name;
    WholeFile file = ReadWholeFile(ListFile, MaxListFileBytes);
    std::vector<ListEntry> entries;
    if (std::optional<std::string> problem = ParseListFile(file, entries))
        return problem;
    for (const ListEntry& entry : entries)
        AddEntry(entry.path, entry.moduleName);
    return {};
}

FileWriteResult lpMIDASPlayer::WriteList() {
    std::size_t size = 0;
    for (const auto& entry : List.GetEntries())
        size += 1 + entry->GetPath().size() + Separator.size() + entry->GetModuleName().size() +
                LineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (const auto& entry : List.GetEntries()) {
        bytes += '\'';
        bytes += entry->GetPath();
        bytes += Separator;
        bytes += entry->GetModuleName();
        bytes += LineEnd;
    }
    return WriteFileAtomically(ListFile, bytes, NewListFileMode);
}

std::optional<std::string> WhyNotAPlaylistFile(const std::string& path) {
    WholeFile file = ReadWholeFile(path, MaxListFileBytes);
    std::vector<ListEntry> entries;
    return ParseListFile(file, entries);
}

std::optional<std::string> SpareListFileName(const std::string& refused,
                                             const std::string& dataFolder, std::size_t maxBytes) {
    const std::size_t slash = refused.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string()
                               : slash == 0               ? std::string("/")
                                                          : refused.substr(0, slash);
    std::string stem = slash == std::string::npos ? refused : refused.substr(slash + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot != 0)
        stem.resize(dot);

    std::vector<std::pair<std::string, std::string>> places = {{folder, stem}};
    if (!dataFolder.empty()) {
        places.emplace_back(dataFolder, stem);
        places.emplace_back(dataFolder, "vorKalin");
    }
    for (const auto& [where, name] : places) {
        if (std::optional<std::string> spare = FreeNumberedName(where, name, maxBytes))
            return spare;
    }
    return std::nullopt;
}
