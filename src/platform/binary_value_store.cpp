#include "platform/binary_value_store.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kKeyPath = "/Orvendahl/VorKalin/V1.0BETA";
constexpr const char* kValueName = "/BinaryConfig";

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

bool MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FileBinaryValueStore::FileBinaryValueStore()
    : FilePath_(ConfigHome() + kKeyPath + kValueName) {}

FileBinaryValueStore::FileBinaryValueStore(std::string filePath) : FilePath_(std::move(filePath)) {}

bool FileBinaryValueStore::CreateKey() {
    const auto slash = FilePath_.rfind('/');
    return slash == std::string::npos || slash == 0 || MakeFolders(FilePath_.substr(0, slash));
}

std::optional<std::string> FileBinaryValueStore::Query(std::size_t limit, bool* longer) {
    if (longer != nullptr) *longer = false;
    const int fd = ::open(FilePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // One byte more than asked tells whether the value is longer.
    std::string bytes(limit + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) {
                ::close(fd);
                return std::nullopt;
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > limit) {
        if (longer != nullptr) *longer = true;
        got = limit;
    }
    bytes.resize(got);
    return bytes;
}

bool FileBinaryValueStore::Set(const std::string& bytes) {
    return CreateKey() && WriteFileAtomically(FilePath_, bytes, 0600).ok;
}
