/*
 * Decides whether a path may become a playlist entry. CheckEntryFile and CheckEntryFolder first
 * require an existing regular file or folder (links followed), then share CheckNameAndFileSystem,
 * which refuses names the playlist line form cannot hold. It also refuses files on the kernel's
 * own file systems, found by statfs type and, for tmpfs or ramfs, by comparing device numbers with
 * /dev. OneLineName makes any name printable on one line for messages.
 */
#include "platform/entry_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

struct KernelFileSystem {
    unsigned long magic;
    const char* name;
};

// File systems through which the kernel shows its own state; none of them holds modules.
constexpr KernelFileSystem kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},       {SYSFS_MAGIC, "sysfs"},
    {DEBUGFS_MAGIC, "debugfs"},       {TRACEFS_MAGIC, "tracefs"},
    {SECURITYFS_MAGIC, "securityfs"}, {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"}, {BPF_FS_MAGIC, "bpf"},
    {EFIVARFS_MAGIC, "efivarfs"},     {PSTOREFS_MAGIC, "pstore"},
};

// Whether the file of device number `device` lies on the file system mounted at /dev.
bool OnDeviceFileSystem(dev_t device) {
    struct stat dev {};
    struct stat root {};
    // When /dev is no mount point of its own, it shares the root's device number; this check keeps
    // every file of a tmpfs root from counting as a device file.
    return ::stat("/dev", &dev) == 0 && ::stat("/", &root) == 0 && dev.st_dev != root.st_dev &&
           device == dev.st_dev;
}

// The rules for the name and the file system of the existing file or folder `path`.
EntryFileCheck CheckNameAndFileSystem(const std::string& path, const struct stat& st) {
    // Name checks come before statfs, so a bad name is refused even when the file system cannot be
    // asked.
    if (path.find('\n') != std::string::npos)
        return {EntryFileCheck::Verdict::Refused, "its name holds a line feed"};
    if (path.find('\r') != std::string::npos)
        return {EntryFileCheck::Verdict::Refused, "its name holds a carriage return"};
    if (path.find("','") != std::string::npos)
        return {EntryFileCheck::Verdict::Refused, "its name holds the playlist separator ','"};

    struct statfs fs {};
    // When statfs fails, for example because the file vanished after the stat, the verdict is
    // Missing with the system's reason.
    if (::statfs(path.c_str(), &fs) != 0)
        return {EntryFileCheck::Verdict::Missing, std::strerror(errno)};
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const KernelFileSystem& kernel : kKernelFileSystems) {
        if (type == kernel.magic)
            return {EntryFileCheck::Verdict::Refused,
                    std::string("it is on the ") + kernel.name + " file system"};
    }
    if ((type == TMPFS_MAGIC || type == RAMFS_MAGIC) && OnDeviceFileSystem(st.st_dev))
        return {EntryFileCheck::Verdict::Refused, "it is on the device file system"};
    return {EntryFileCheck::Verdict::Ok, {}};
}

} // namespace

EntryFileCheck CheckEntryFile(const std::string& path) {
    struct stat st {};
    // An empty name, a stat failure and a file of another type all end here as Missing; only the
    // empty name gets its own reason.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {EntryFileCheck::Verdict::Missing, path.empty() ? "no name" : "no regular file"};
    return CheckNameAndFileSystem(path, st);
}

EntryFileCheck CheckEntryFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {EntryFileCheck::Verdict::Missing, path.empty() ? "no name" : "no folder"};
    return CheckNameAndFileSystem(path, st);
}

std::string OneLineName(std::string_view name) {
    std::string line;
    line.reserve(name.size());
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (b < 0x20 || b == 0x7F) {
            char escape[8];
            // "\x", two hex digits and the NUL need 5 bytes, so 8 is enough; byte 0x1b becomes
            // "\x1b".
            std::snprintf(escape, sizeof escape, "\\x%02x", b);
            line += escape;
        } else {
            line += c;
        }
    }
    return line;
}
