/*
 * Holds the process's arguments in one function-local list and turns them into full paths;
 * CommandLinePaths reads the current directory afresh on every call.
 */
#include "platform/command_line.h"

#include "platform/current_directory.h"

namespace {

std::vector<std::string>& Files() {
    static std::vector<std::string> files;
    return files;
}

} // namespace

void KeepCommandLine(int argc, const char* const* argv) {
    // Clearing first makes a second call replace the kept list instead of adding to it.
    Files().clear();
    for (int i = 1; i < argc; ++i)
        Files().emplace_back(argv[i]);
}

const std::vector<std::string>& CommandLineFiles() {
    return Files();
}

std::string AbsoluteName(const std::string& name, const std::string& currentDirectory) {
    if (!name.empty() && name.front() == '/')
        return name;
    // For example "a.mod" with "/home/u" gives "/home/u/a.mod"; an empty name gives the folder
    // with a trailing '/'.
    return JoinPath(currentDirectory, name);
}

std::vector<std::string> AbsoluteNames(const std::vector<std::string>& names,
                                       const std::optional<std::string>& currentDirectory) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        if (!name.empty() && name.front() == '/')
            paths.push_back(name);
        else if (currentDirectory)
            paths.push_back(AbsoluteName(name, *currentDirectory));
    }
    return paths;
}

std::vector<std::string> CommandLinePaths() {
    return AbsoluteNames(CommandLineFiles(), CurrentDirectory());
}
