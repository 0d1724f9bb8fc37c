/*
 * Finds the home and data folders from the environment, with the user database as fallback, and
 * makes chains of folders with private modes.
 */
#include "platform/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

} // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return home;
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && IsAbsolute(user->pw_dir))
        return user->pw_dir;
    return {};
}

std::string DataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(xdg))
        return std::string(xdg) + "/vorkalin";
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + "/.local/share/vorkalin";
}

bool MakePrivateFolders(const std::string& path) {
    // Starting at 1 skips the leading '/', so no empty name is made; "/a/b" makes "/a", then
    // "/a/b".
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        // EEXIST is accepted for any kind of file, so the stat below decides whether the path
        // really is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}
