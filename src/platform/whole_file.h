#pragma once

#include <cstddef>
#include <string>

// Reading a whole file into memory, safely for any path a user or another program may hand us.
//
// Only regular files are read. A FIFO, a device, a socket or a folder is refused at once (the
// file is opened without blocking, so a FIFO with no writer never stalls the caller), and a
// file larger than the caller's limit is refused without reading any of it. Symbolic links are
// followed.

struct WholeFile {
    enum class Status {
        Ok,
        Unreadable,     // the system refused to open or read it; `error` holds errno
        NotRegularFile, // a folder, FIFO, device or socket
        TooLarge,       // more bytes than the limit
        OutOfMemory,    // the bytes did not fit into memory
    };

    Status status = Status::Unreadable;
    int error = 0;
    std::string bytes; // the content when status is Ok, else empty

    bool Ok() const { return status == Status::Ok; }
    // Why the file could not be read, as one short phrase ("Permission denied", "not a regular
    // file", "larger than 134217728 bytes", "out of memory"); empty when it was read.
    std::string Reason() const;

    // The limit the reader was given, for Reason().
    std::size_t limit = 0;
};

// Reads the whole regular file at `path` when it holds at most `maxBytes` bytes.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);
