/*
 * Reads the working directory with a growing buffer, and joins path parts.
 */
#include "platform/current_directory.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // The buffer doubles from 4096 bytes; it gives up once a buffer larger than 1 MiB is too
        // small, so the last try is 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // A folder of "/" gives "/name", not "//name".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}
