#include "platform/pending_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

PendingFileTestSeam gSeam;

void AtStep(PendingFileStep step, const std::string& temporaryPath) {
    if (gSeam.atStep != nullptr)
        gSeam.atStep(step, temporaryPath);
}

// The folder part of `path` with its trailing '/', or "" for a bare name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReadLink(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0)
        return {};
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// A fresh temporary name in `folder`: ".vk" and 8 random letters.
std::string TemporaryName(const std::string& folder) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::string name = folder + ".vk";
    for (int i = 0; i < 8; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Why an existing `target` may not be replaced; empty when it is a regular file or missing.
// `error` gets errno when the target cannot be examined for another reason.
std::string RefusalOf(const std::string& target, int& error) {
    error = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            error = errno;
        return {};
    }
    if (S_ISREG(st.st_mode))
        return {};
    const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                    : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

// Gives the unnamed file `fd` the name `path`. Returns 0 or the error.
int LinkUnnamed(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // Without /proc: linking the descriptor itself needs a privilege some processes have.
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

} // namespace

std::string ResolveWriteTarget(const std::string& path, int* error) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        const std::string target = ReadLink(current);
        if (target.empty())
            return current;
        current = target.front() == '/' ? target : FolderOf(current) + target;
    }
    if (error != nullptr)
        *error = ELOOP;
    return {};
}

void SetPendingFileTestSeam(const PendingFileTestSeam& seam) {
    gSeam = seam;
}

PendingFile::~PendingFile() {
    Discard();
}

bool PendingFile::Open(const std::string& path, int newFileMode) {
    Discard();
    Error_.clear();
    int error = 0;
    Target_ = ResolveWriteTarget(path, &error);
    if (Target_.empty())
        return Fail(error != 0 ? error : ENOENT);
    if (std::string refusal = RefusalOf(Target_, error); !refusal.empty())
        return Fail(std::move(refusal));
    if (error != 0)
        return Fail(error);
    Folder_ = FolderOf(Target_);

    const auto mode = static_cast<mode_t>(newFileMode);
    if (!gSeam.namedOnly) {
        Fd_ = ::open(Folder_.empty() ? "." : Folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        // These say that the file system (or the kernel) cannot make unnamed files.
        if (Fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(errno);
    }
    for (int attempt = 0; Fd_ < 0 && attempt < 100; ++attempt) {
        TempPath_ = TemporaryName(Folder_);
        Fd_ = ::open(TempPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (Fd_ < 0) {
            error = errno;
            TempPath_.clear();
            if (error != EEXIST)
                break;
        }
    }
    if (Fd_ < 0)
        return Fail(error);

    struct stat old {};
    if (::stat(Target_.c_str(), &old) == 0 && ::fchmod(Fd_, old.st_mode & 07777) != 0)
        return Fail(errno);
    AtStep(PendingFileStep::Created, TempPath_);
    return true;
}

bool PendingFile::Commit() {
    if (Fd_ < 0)
        return Fail("the file is not open");
    if (::fsync(Fd_) != 0)
        return Fail(errno);
    AtStep(PendingFileStep::Synced, TempPath_);

    // The target may have changed since Open.
    int error = 0;
    if (std::string refusal = RefusalOf(Target_, error); !refusal.empty())
        return Fail(std::move(refusal));
    if (error != 0)
        return Fail(error);

    if (TempPath_.empty()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            TempPath_ = TemporaryName(Folder_);
            error = LinkUnnamed(Fd_, TempPath_);
            if (error == 0)
                break;
            TempPath_.clear();
            if (error != EEXIST)
                break;
        }
        if (error != 0)
            return Fail(error);
        AtStep(PendingFileStep::Linked, TempPath_);
    }

    const int fd = Fd_;
    Fd_ = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    if (::rename(TempPath_.c_str(), Target_.c_str()) != 0)
        return Fail(errno);
    TempPath_.clear();
    AtStep(PendingFileStep::Renamed, TempPath_);

    // Makes the rename itself durable; the file is in place whatever this says.
    const int folder =
        ::open(Folder_.empty() ? "." : Folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void PendingFile::Discard() {
    if (Fd_ >= 0)
        ::close(Fd_);
    Fd_ = -1;
    if (!TempPath_.empty())
        ::unlink(TempPath_.c_str());
    TempPath_.clear();
}

bool PendingFile::Fail(std::string why) {
    Error_ = std::move(why);
    Discard();
    return false;
}

bool PendingFile::Fail(int error) {
    return Fail(std::string(std::strerror(error)));
}
