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
// A folder is read when the walk reaches it, so files and folders that change meanwhile are seen
// as they are then. ModuleFilesUnder and HasModuleExtension keep no state and may run on any
// thread.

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

// The walk one step at a time, so that a caller can stop between steps (a window gets its
// events) and go on later. A step reads at most one folder or gives one file. Not copyable;
// one thread at a time.
class ModuleFolderWalker {
public:
    enum class Step {
        File,    // `file` holds the next file
        Working, // a folder was read; more steps follow
        Done,    // no file is left, or maxFiles files were given (Cut, StoppedAt)
    };

    ModuleFolderWalker(const std::string& folder, std::vector<std::string> extensions,
                       std::size_t maxFiles = kMaxFolderFiles);
    ModuleFolderWalker(const ModuleFolderWalker&) = delete;
    ModuleFolderWalker& operator=(const ModuleFolderWalker&) = delete;

    // Does the next step; Done again and again once the walk is over.
    Step Next(std::string& file);
    // Once Done: whether the walk stopped at maxFiles with files left, and the first of them.
    bool Cut() const { return Cut_; }
    const std::string& StoppedAt() const { return StoppedAt_; }

private:
    struct Item {
        // The name, with a '/' appended for a folder: sorting these keys walks the paths in
        // byte order, because a folder's files share the prefix "name/".
        std::string key;
        bool folder = false;
    };
    struct Level {
        std::string path;
        std::vector<Item> items;
        std::size_t next = 0;
    };

    std::vector<Item> ReadFolder(const std::string& path, bool followLink) const;

    std::string Top_;
    std::vector<std::string> Extensions_;
    std::size_t MaxFiles_;
    std::size_t Given_ = 0;
    bool Started_ = false;
    bool Done_ = false;
    bool Cut_ = false;
    std::string StoppedAt_;
    // Depth first over sorted keys, with a stack of its own: no depth of folders can exhaust the
    // call stack, and no folder stays open between steps.
    std::vector<Level> Stack_;
};

// The module files under `folder` (see above): a ModuleFolderWalker run to its end. `extensions`
// are given without the dot; their letter case does not matter. A folder that cannot be read gives
// no files.
ModuleFolderWalk ModuleFilesUnder(const std::string& folder,
                                  const std::vector<std::string>& extensions,
                                  std::size_t maxFiles = kMaxFolderFiles);

// Whether the last part of `path` ends in a dot and one of `extensions` (ASCII letter case
// ignored). A name that is nothing but the dot and the extension (".mod") has none.
bool HasModuleExtension(const std::string& path, const std::vector<std::string>& extensions);
