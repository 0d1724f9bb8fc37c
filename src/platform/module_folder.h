#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The module files under a folder, for a folder that is added to the playlist as a whole.
//
// A module file is a file whose name ends in a dot and one of the given extensions, compared
// without regard to the case of ASCII letters ("TUNE.MOD" and "tune.Mod" are taken for "mod").
// Folders are walked recursively. Names that begin with a dot, of files and folders alike, are
// skipped. A symbolic link below the folder is taken when it leads to a regular file and never
// followed into a folder, so links cannot make the walk loop; the named folder itself may be a
// link. Folders and files that cannot be read are left out without a message.
//
// The files come in the byte order of their paths below the folder (so "a.mod" comes before
// "a/b.mod", since '.' sorts before '/'), and the walk stops once `maxFiles` files are found.
// Every call asks the system afresh; no state is kept; any thread.

// The files a walk gives by default at most.
inline constexpr std::size_t kMaxFolderFiles = 100000;

struct ModuleFolderWalk {
    // Full paths: the folder as named (without trailing slashes), '/', the path below it.
    std::vector<std::string> files;
    // True when the walk stopped at maxFiles with more module files left; then `stoppedAt` is
    // the first of them that was left out.
    bool cut = false;
    std::string stoppedAt;
};

// The module files under `folder` (see above). `extensions` are given without the dot; their
// letter case does not matter. A folder that cannot be read gives no files.
ModuleFolderWalk ModuleFilesUnder(const std::string& folder,
                                  const std::vector<std::string>& extensions,
                                  std::size_t maxFiles = kMaxFolderFiles);

// Whether the last part of `path` ends in a dot and one of `extensions` (ASCII letter case
// ignored). A name that is nothing but the dot and the extension (".mod") has none.
bool HasModuleExtension(const std::string& path, const std::vector<std::string>& extensions);
