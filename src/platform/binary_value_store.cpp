/*
 * Keeps the settings value as one file below the configuration folder. CreateKey makes the key
 * folders, Query maps ReadWholeFile's outcome onto the store's statuses, and Set makes the key
 * before it writes the bytes atomically with mode 0600.
 */
#include "platform/binary_value_store.h"

#include "platform/data_folder.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kKeyPath = "/Orvendahl/VorKalin/V1.0BETA";
constexpr const char* kValueName = "/BinaryConfig";

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

} // namespace

std::string FileBinaryValueStore::ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; an unset, empty or relative one falls back to the
    // home folder.
    if (IsAbsolute(xdg))
        return xdg;
    return HomeFolder() + "/.config";
}

FileBinaryValueStore::FileBinaryValueStore() : FilePath_(ConfigHome() + kKeyPath + kValueName) {}

FileBinaryValueStore::FileBinaryValueStore(std::string filePath) : FilePath_(std::move(filePath)) {}

bool FileBinaryValueStore::CreateKey() {
    const auto slash = FilePath_.rfind('/');
    // A path without '/' or whose only '/' is its first byte has no folder to make, so that counts
    // as success.
    return slash == std::string::npos || slash == 0 ||
           MakePrivateFolders(FilePath_.substr(0, slash));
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
    // ENOTDIR also counts as missing: a part of the path names a file, not a folder, so no value
    // can be there.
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
    // Only Unreadable carries a reason; Missing and TooLong leave it empty.
    if (value.status == Value::Status::Unreadable)
        value.reason = file.Reason();
    return value;
}

FileWriteResult FileBinaryValueStore::Set(const std::string& bytes) {
    // errno here is the one MakePrivateFolders left.
    if (!CreateKey())
        return {false, std::strerror(errno)};
    return WriteFileAtomically(FilePath_, bytes, 0600);
}
