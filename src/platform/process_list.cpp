#include "platform/process_list.h"

#include "platform/ascii_case.h"

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::string_view kDeleted = " (deleted)";

// Reads a small file under /proc whole; false when it cannot.
bool ReadSmallFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    text.clear();
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    ::close(fd);
    return got == 0;
}

// The value after `key` on its line of /proc/<pid>/status, or empty.
std::string_view StatusField(std::string_view status, std::string_view key) {
    std::size_t at = 0;
    while (at < status.size()) {
        std::size_t end = status.find('\n', at);
        if (end == std::string_view::npos)
            end = status.size();
        const std::string_view line = status.substr(at, end - at);
        if (line.substr(0, key.size()) == key)
            return line.substr(key.size());
        at = end + 1;
    }
    return {};
}

// Whether the process runs under `uid` as its effective user and has not ended.
bool IsLiveProcessOf(const std::string& folder, uid_t uid) {
    std::string status;
    if (!ReadSmallFile(folder + "/status", status))
        return false;
    const std::string_view state = StatusField(status, "State:");
    const std::size_t letter = state.find_first_not_of(" \t");
    if (letter == std::string_view::npos || state[letter] == 'Z' || state[letter] == 'X')
        return false;
    // "Uid:" holds the real, effective, saved and file-system user ids.
    unsigned long real = 0;
    unsigned long effective = 0;
    const std::string uids(StatusField(status, "Uid:"));
    return std::sscanf(uids.c_str(), "%lu %lu", &real, &effective) == 2 && effective == uid;
}

// The program file of the process, or its command name when the system does not tell the file.
std::string ProgramName(const std::string& folder) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink((folder + "/exe").c_str(), target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
        std::string_view file(target, length);
        if (file.ends_with(kDeleted))
            file.remove_suffix(kDeleted.size());
        return std::string(file);
    }
    std::string command;
    if (!ReadSmallFile(folder + "/comm", command))
        return {};
    if (!command.empty() && command.back() == '\n')
        command.pop_back();
    return command;
}

} // namespace

int CountProcesses(const std::string& name) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return 0;
    const uid_t uid = ::geteuid();
    int count = 0;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string_view id = entry->d_name;
        if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const std::string folder = "/proc/" + std::string(id);
        if (!IsLiveProcessOf(folder, uid))
            continue;
        if (EqualIgnoringAsciiCase(BaseNameWithoutExtension(ProgramName(folder)), name))
            ++count;
    }
    ::closedir(proc);
    return count;
}
