#include "platform/module_folder.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderItem {
    // The name, with a '/' appended for a folder: sorting these keys walks the paths in byte
    // order, because a folder's files share the prefix "name/".
    std::string key;
    bool folder = false;
};

struct OpenLevel {
    std::string path;
    std::vector<FolderItem> items;
    std::size_t next = 0;
};

bool IsRegularFileAt(int folderFd, const char* name, int flags) {
    struct stat st {};
    return ::fstatat(folderFd, name, &st, flags) == 0 && S_ISREG(st.st_mode);
}

// The folders and module files directly in `path`, sorted by key. `followLink` is set only for
// the folder the caller named.
std::vector<FolderItem> ReadFolder(const std::string& path, bool followLink,
                                   const std::vector<std::string>& extensions) {
    std::vector<FolderItem> items;
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return items;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return items;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            items.push_back({std::string(name) + '/', true});
        } else if ((type == DT_REG || type == DT_LNK) && HasModuleExtension(name, extensions) &&
                   (type == DT_REG || IsRegularFileAt(fd, name, 0))) {
            items.push_back({name, false});
        }
    }
    ::closedir(dir);
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.key < b.key; });
    return items;
}

} // namespace

bool HasModuleExtension(const std::string& path, const std::vector<std::string>& extensions) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start)
        return false;
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& known) {
        return !known.empty() && EqualIgnoringAsciiCase(extension, known);
    });
}

ModuleFolderWalk ModuleFilesUnder(const std::string& folder,
                                  const std::vector<std::string>& extensions,
                                  std::size_t maxFiles) {
    ModuleFolderWalk walk;
    std::string top = folder;
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();
    // Depth first over sorted keys, with a stack of its own: no depth of folders can exhaust the
    // call stack, and no folder stays open while its subfolders are read.
    std::vector<OpenLevel> stack;
    stack.push_back({top, ReadFolder(top, true, extensions), 0});
    while (!stack.empty()) {
        OpenLevel& level = stack.back();
        if (level.next == level.items.size()) {
            stack.pop_back();
            continue;
        }
        const FolderItem& item = level.items[level.next++];
        std::string path = level.path == "/" ? "/" + item.key : level.path + '/' + item.key;
        if (item.folder) {
            path.pop_back();
            std::vector<FolderItem> items = ReadFolder(path, false, extensions);
            stack.push_back({std::move(path), std::move(items), 0});
            continue;
        }
        if (walk.files.size() == maxFiles) {
            walk.cut = true;
            walk.stoppedAt = std::move(path);
            break;
        }
        walk.files.push_back(std::move(path));
    }
    return walk;
}
