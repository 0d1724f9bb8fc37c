#pragma once

#include <string>
#include <string_view>

class SoundLibrary;

// The module name of an entry whose title was never read or could not be read.
inline constexpr std::string_view NoTrackInfoName = "No track info available";

// The part of `path` after its last '/' (the whole path when it has none): an entry's file name
// as the windows and the desktop show it.
inline std::string_view EntryFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One playlist entry: the full path of a module file and the module name shown for it.
//
// Both are byte strings: the path exactly as the system or the playlist file gave it, the name
// in the program's own encoding (UTF-8). Two entries are equal when their paths are equal byte
// for byte. The path never changes after construction (the playlist indexes entries by it); the
// module name can be replaced at any time.
class lpDMM {
public:
    lpDMM(std::string path, std::string moduleName)
        : Path(std::move(path)), ModuleName(std::move(moduleName)) {}

    const std::string& GetPath() const { return Path; }
    const std::string& GetModuleName() const { return ModuleName; }
    void SetModuleName(std::string name) { ModuleName = std::move(name); }

    // Reads the title stored in the module file through `library` (ReadSongName: as a second,
    // independent load of the module would give it) and takes it over, converted from code
    // page 437. When the library cannot load the file the name becomes "No track info
    // available". Nothing else changes, so this is safe while another module is loaded or
    // playing.
    void ReadModuleName(SoundLibrary& library);

private:
    const std::string Path;
    std::string ModuleName;
};
