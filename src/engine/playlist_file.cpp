#include "engine/playlist_file.h"
#include "engine/lp_midas_player.h"

#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>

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

// Why `file` is no playlist file that may be written over; nothing when it is one, is empty or
// does not exist.
std::optional<std::string> ListFileProblem(const WholeFile& file) {
    if (!file.Ok()) {
        if (file.status == WholeFile::Status::Unreadable && file.error == ENOENT)
            return {};
        return file.Reason();
    }
    if (file.bytes.empty())
        return {};
    if (file.bytes.find('\0') != std::string::npos)
        return "it holds binary data";
    if (file.bytes.find(Separator) == std::string::npos)
        return "it holds no playlist line";
    return {};
}

} // namespace

std::optional<std::string> lpMIDASPlayer::ReadList(const std::string& name) {
    if (name != NoFileSpec)
        ListFile = name;
    WholeFile file = ReadWholeFile(ListFile, MaxListFileBytes);
    std::optional<std::string> problem = ListFileProblem(file);
    if (!file.Ok())
        return problem;
    std::string& bytes = file.bytes;
    std::erase(bytes, '\r');

    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        const std::size_t p = line.find(Separator);
        if (p == std::string_view::npos)
            continue;
        // The first character (the opening apostrophe) is not looked at, and the last one (the
        // closing apostrophe) is dropped whatever it is.
        const std::string_view path = p == 0 ? std::string_view() : line.substr(1, p - 1);
        const std::size_t nameStart = p + Separator.size();
        const std::string_view moduleName =
            line.size() > nameStart ? line.substr(nameStart, line.size() - nameStart - 1)
                                    : std::string_view();
        AddEntry(path, moduleName);
    }
    return problem;
}

FileWriteResult lpMIDASPlayer::WriteList() {
    std::size_t size = 0;
    for (const auto& entry : List)
        size += 1 + entry->GetPath().size() + Separator.size() + entry->GetModuleName().size() +
                LineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (const auto& entry : List) {
        bytes += '\'';
        bytes += entry->GetPath();
        bytes += Separator;
        bytes += entry->GetModuleName();
        bytes += LineEnd;
    }
    return WriteFileAtomically(ListFile, bytes, NewListFileMode);
}

std::optional<std::string> WhyNotAPlaylistFile(const std::string& path) {
    return ListFileProblem(ReadWholeFile(path, MaxListFileBytes));
}
