/*
 * Writes a whole file through a PendingFile: it is opened for the target, WriteAll pushes every
 * byte into it, and Commit runs only after all of them are written, so the target is replaced only
 * after a complete write.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Loops because write may take fewer bytes than asked; EINTR means a signal came before
    // anything was written, so the same write is tried again.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    int newFileMode) {
    PendingFile file;
    if (!file.Open(path, newFileMode))
        return {false, file.Error()};
    if (!WriteAll(file.Descriptor(), bytes))
        return {false, std::strerror(errno)};
    if (!file.Commit())
        return {false, file.Error()};
    return {true, {}};
}
