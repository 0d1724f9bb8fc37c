#include "engine/lp_midas_player.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between the path and the module name on every line.
constexpr std::string_view Separator = "','";
// Every line ends so: the closing apostrophe, then CR CR LF.
constexpr std::string_view LineEnd = "'\r\r\n";

// Reads the whole file at `path` into `bytes`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// The umask can only be read by setting it; no other thread of the program creates files.
int NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<int>(0644 & ~mask);
}

} // namespace

void lpMIDASPlayer::ReadList(const std::string& name) {
    if (name != NoFileSpec) ListFile = name;
    std::string bytes;
    if (!ReadWholeFile(ListFile, bytes)) return;
    std::erase(bytes, '\r');

    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        const std::size_t p = line.find(Separator);
        if (p == std::string_view::npos) continue;
        // The first character (the opening apostrophe) is not looked at, and the last one (the
        // closing apostrophe) is dropped whatever it is.
        const std::string_view path = p == 0 ? std::string_view() : line.substr(1, p - 1);
        const std::size_t nameStart = p + Separator.size();
        const std::string_view moduleName =
            line.size() > nameStart ? line.substr(nameStart, line.size() - nameStart - 1)
                                    : std::string_view();
        AddEntry(path, moduleName);
    }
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
    return WriteFileAtomically(ListFile, bytes, NewFileMode());
}
