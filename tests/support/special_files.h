#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// Things at a path that are not regular files, for tests of writers that must leave them alone.
struct SpecialFileKind {
    const char* name;   // a test name for the kind
    mode_t type;        // its S_IFMT bits
    const char* reason; // why a writer refuses it
};

inline const SpecialFileKind kSpecialFileKinds[] = {
    {"Device", S_IFCHR, "it is a device, not a regular file"},
    {"Fifo", S_IFIFO, "it is a FIFO, not a regular file"},
    {"Socket", S_IFSOCK, "it is a socket, not a regular file"},
    {"Folder", S_IFDIR, "it is a folder, not a regular file"},
};

// Makes a thing of `kind` at `path`. Returns empty when it was made, else why not. A device is
// a character device with the numbers of /dev/null, which only a privileged process may make.
inline std::string MakeSpecialFile(const SpecialFileKind& kind, const std::string& path) {
    int made = -1;
    switch (kind.type) {
    case S_IFCHR:
        made = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3));
        if (made != 0 && errno == EPERM)
            return "this process may not make device nodes (mknod: EPERM)";
        break;
    case S_IFIFO:
        made = ::mkfifo(path.c_str(), 0666);
        break;
    case S_IFDIR:
        made = ::mkdir(path.c_str(), 0777);
        break;
    case S_IFSOCK: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return "the path is too long for a socket: " + path;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        made =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                ? 0
                : -1;
        const int error = errno;
        if (fd >= 0)
            ::close(fd); // the socket's file stays
        errno = error;
        break;
    }
    default:
        return "unknown kind";
    }
    return made == 0 ? std::string() : std::string(kind.name) + ": " + std::strerror(errno);
}

// The S_IFMT bits of what is at `path` itself (links not followed); 0 when there is nothing.
inline mode_t TypeAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}
