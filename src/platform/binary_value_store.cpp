#include "platform/binary_value_store.h"

#include "platform/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kKeyPath = "/Orvendahl/VorKalin/V1.0BETA";
constexpr const char* kValueName = "/BinaryConfig";

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return home;
    // As Qt and GLib do: the user database knows the home folder when the environment does not.
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && IsAbsolute(user->pw_dir))
        return user->pw_dir;
    return {};
}

bool MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string FileBinaryValueStore::ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(xdg))
        return xdg;
    return HomeFolder() + "/.config";
}

FileBinaryValueStore::FileBinaryValueStore() : FilePath_(ConfigHome() + kKeyPath + kValueName) {}

FileBinaryValueStore::FileBinaryValueStore(std::string filePath) : FilePath_(std::move(filePath)) {}

bool FileBinaryValueStore::CreateKey() {
    const auto slash = FilePath_.rfind('/');
    return slash == std::string::npos || slash == 0 || MakeFolders(FilePath_.substr(0, slash));
}

BinaryValueStore::Value FileBinaryValueStore::Query(std::size_t limit) {
    WholeFile file = ReadWholeFile(FilePath_, limit);
    Value value;
    switch (file.status) {
    case WholeFile::Status::Ok:
        value.status = Value::Status::Present;
        value.bytes = std::move(file.bytes);
        break;
    case WholeFile::Status::TooLarge:
        value.status = Value::Status::TooLong;
        break;
    case WholeFile::Status::Unreadable:
        // A dangling link counts as missing, too: saving creates its target.
        value.status = file.error == ENOENT || file.error == ENOTDIR ? Value::Status::Missing
                                                                     : Value::Status::Unreadable;
        break;
    case WholeFile::Status::NotRegularFile:
    case WholeFile::Status::OutOfMemory:
        value.status = Value::Status::Unreadable;
        break;
    }
    if (value.status == Value::Status::Unreadable)
        value.reason = file.Reason();
    return value;
}

FileWriteResult FileBinaryValueStore::Set(const std::string& bytes) {
    if (!CreateKey())
        return {false, std::strerror(errno)};
    return WriteFileAtomically(FilePath_, bytes, 0600);
}
