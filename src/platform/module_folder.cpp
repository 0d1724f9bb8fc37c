/*
 * Walks a folder tree depth first in byte order and yields the files whose extension is on the
 * list. Each call to Next does one bounded piece of work: it reads one folder, yields one file, or
 * finishes. A stack of levels, each holding its sorted items and a cursor, carries the walk from
 * one call to the next. After `maxFiles` files the walk stops and records the first file it did
 * not give. ModuleFilesUnder drives a walker until it is done.
 */
#include "platform/module_folder.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegularFileAt(int folderFd, const char* name, int flags) {
    struct stat st {};
    return ::fstatat(folderFd, name, &st, flags) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ModuleFolderWalker::ModuleFolderWalker(const std::string& folder,
                                       std::vector<std::string> extensions, std::size_t maxFiles)
    : Top_(folder), Extensions_(std::move(extensions)), MaxFiles_(maxFiles) {
    // Trailing slashes are trimmed but a lone "/" is kept; for example, "/a/b//" becomes "/a/b".
    while (Top_.size() > 1 && Top_.back() == '/')
        Top_.pop_back();
}

std::vector<ModuleFolderWalker::Item> ModuleFolderWalker::ReadFolder(const std::string& path,
                                                                     bool followLink) const {
    std::vector<Item> items;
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
        // Skips ".", ".." and every hidden name.
        if (name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the entry type, so it is asked for without following
        // links.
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
            // The trailing '/' marks the item as a folder and also takes part in the sort; it is
            // removed again before the folder is opened.
            items.push_back({std::string(name) + '/', true});
        } else if ((type == DT_REG || type == DT_LNK) && HasModuleExtension(name, Extensions_) &&
                   (type == DT_REG || IsRegularFileAt(fd, name, 0))) {
            items.push_back({name, false});
        }
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting the keys by byte makes every walk over the same tree
    // yield the same sequence.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.key < b.key; });
    return items;
}

ModuleFolderWalker::Step ModuleFolderWalker::Next(std::string& file) {
    if (Done_)
        return Step::Done;
    if (!Started_) {
        // The first call only reads the top folder, so the first call that can yield a file is the
        // second.
        Started_ = true;
        Stack_.push_back({Top_, ReadFolder(Top_, true), 0});
        return Step::Working;
    }
    while (!Stack_.empty()) {
        Level& level = Stack_.back();
        if (level.next == level.items.size()) {
            Stack_.pop_back();
            continue;
        }
        const Item& item = level.items[level.next++];
        // Avoids a doubled '/' when the folder being walked is the root.
        std::string path = level.path == "/" ? "/" + item.key : level.path + '/' + item.key;
        if (item.folder) {
            path.pop_back();
            std::vector<Item> items = ReadFolder(path, false);
            Stack_.push_back({std::move(path), std::move(items), 0});
            return Step::Working;
        }
        // The file beyond the limit is not given; it is kept as StoppedAt, and the walk ends.
        if (Given_ == MaxFiles_) {
            Cut_ = true;
            StoppedAt_ = std::move(path);
            break;
        }
        ++Given_;
        file = std::move(path);
        return Step::File;
    }
    Done_ = true;
    Stack_.clear();
    return Step::Done;
}

bool HasModuleExtension(const std::string& path, const std::vector<std::string>& extensions) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // Requires a dot after the last '/' that is not the name's first character, so ".mod" and
    // "dir.x/file" have no extension.
    if (dot == std::string::npos || dot <= start)
        return false;
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& known) {
        // An empty entry in `extensions` matches nothing, so a name ending in '.' is never taken.
        return !known.empty() && EqualIgnoringAsciiCase(extension, known);
    });
}

ModuleFolderWalk ModuleFilesUnder(const std::string& folder,
                                  const std::vector<std::string>& extensions,
                                  std::size_t maxFiles) {
    ModuleFolderWalk walk;
    ModuleFolderWalker walker(folder, extensions, maxFiles);
    std::string file;
    for (ModuleFolderWalker::Step step = walker.Next(file); step != ModuleFolderWalker::Step::Done;
         step = walker.Next(file)) {
        if (step == ModuleFolderWalker::Step::File)
            walk.files.push_back(std::move(file));
    }
    walk.cut = walker.Cut();
    walk.stoppedAt = walker.StoppedAt();
    return walk;
}
