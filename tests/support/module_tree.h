#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

// A folder tree of module files for the tests of adding whole folders, with the extensions
// "mod", "s3m" and "xm": nested folders, letter case mixed, a folder named like a module, a
// link to a module file, links back up the tree (a loop if followed), hidden files and folders,
// and files that are no modules. The files' bytes are no module: only names matter here.

inline const std::vector<std::string> kModuleTreeExtensions = {"mod", "s3m", "xm"};

// Makes the tree in the existing folder `root` and returns the paths below it that a walk must
// give, in the byte order of those paths.
inline std::vector<std::string> MakeModuleTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    for (const char* file :
         {"B.mod", "a.mod", "a/Inner.S3m", "a/deep/x.Mod", "b.XM", "fake.mod/z.xm", "notes.txt",
          "mod", "a/deep/tune.mod.bak", ".hidden.mod", ".hid/c.mod", "a/.x/d.xm"})
        WriteFileInFolders(root / file, "not a module");
    fs::create_directory_symlink(".", root / "loop");
    fs::create_directory_symlink("..", root / "a" / "up.xm");
    fs::create_symlink("a.mod", root / "link.xm");
    fs::create_symlink("missing.mod", root / "dangling.mod");
    return {"B.mod", "a.mod", "a/Inner.S3m", "a/deep/x.Mod", "b.XM", "fake.mod/z.xm", "link.xm"};
}
