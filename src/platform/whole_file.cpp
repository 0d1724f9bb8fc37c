/*
 * Reads a regular file whole into a WholeFile that carries a status. The file is opened without
 * blocking, and fstat then refuses anything that is not a regular file or already exceeds the
 * limit. The bytes are read into a buffer sized from fstat, which grows in 64 KiB steps up to one
 * byte past the limit, so a file that grew after fstat is still caught. On any failure `bytes`
 * ends up empty, and `error` or `limit` keep what Reason needs.
 */
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a failed result; only the open failure uses it, since then no descriptor needs closing.
WholeFile Refused(WholeFile::Status status, std::size_t limit, int error = 0) {
    WholeFile result;
    result.status = status;
    result.error = error;
    result.limit = limit;
    return result;
}

// Reads until end of file or until `bytes` holds `cap` bytes. False on a read error.
bool ReadUpTo(int fd, std::string& bytes, std::size_t cap) {
    std::size_t done = 0;
    for (;;) {
        // Example: the limit is 10 and fstat reports 4 bytes, so the cap is 11. The first read
        // fills the 4 bytes, the buffer grows to 11, the next read returns 0, and the buffer is
        // trimmed back to 4. Stopping at the cap means at most one byte past the limit is read.
        if (done == bytes.size()) {
            if (bytes.size() >= cap)
                return true;
            // The file grew since fstat, or fstat reported no size: read on in steps.
            bytes.resize(std::min(cap, bytes.size() + 65536));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted read has read nothing, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

} // namespace

std::string WholeFile::Reason() const {
    switch (status) {
    case Status::Ok:
        return {};
    case Status::Unreadable:
        return std::strerror(error);
    case Status::NotRegularFile:
        return "not a regular file";
    case Status::TooLarge:
        return "larger than " + std::to_string(limit) + " bytes";
    case Status::OutOfMemory:
        return "out of memory";
    }
    // Reached only for a status value outside the enum.
    return {};
}

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Refused(WholeFile::Status::Unreadable, maxBytes, errno);

    WholeFile result;
    result.limit = maxBytes;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = WholeFile::Status::Unreadable;
        result.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = WholeFile::Status::NotRegularFile;
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.status = WholeFile::Status::TooLarge;
    } else {
        try {
            // This may throw bad_alloc for a large size; it is caught below as OutOfMemory.
            result.bytes.resize(static_cast<std::size_t>(info.st_size));
            // One byte past the limit tells a file that grew beyond it since fstat.
            const std::size_t cap = maxBytes + 1;
            if (!ReadUpTo(fd, result.bytes, cap)) {
                result.status = WholeFile::Status::Unreadable;
                result.error = errno;
            } else if (result.bytes.size() > maxBytes) {
                result.status = WholeFile::Status::TooLarge;
            } else {
                result.status = WholeFile::Status::Ok;
            }
        } catch (const std::bad_alloc&) {
            result.status = WholeFile::Status::OutOfMemory;
        }
        // Swapping with an empty string frees the buffer's memory, which clear alone might keep.
        if (!result.Ok())
            std::string().swap(result.bytes);
    }
    ::close(fd);
    return result;
}
