#include "platform/handover_section.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

static_assert(std::atomic_ref<unsigned char>::is_always_lock_free,
              "the pending flag is shared between processes");

constexpr auto kTurnPollInterval = std::chrono::milliseconds(10);

bool IsOurRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

std::size_t WriteHandOverNames(std::span<unsigned char> section,
                               const std::vector<std::string>& names) {
    if (section.size() < 2)
        return 0;
    std::size_t at = 1;
    std::size_t written = 0;
    for (const std::string& name : names) {
        // The name, its zero byte and the list's end must all fit.
        if (section.size() - at < name.size() + 2)
            break;
        std::memcpy(section.data() + at, name.data(), name.size());
        at += name.size();
        section[at++] = 0;
        ++written;
    }
    section[at] = 0;
    return written;
}

std::vector<std::string> ReadHandOverNames(std::span<const unsigned char> section) {
    std::vector<std::string> names;
    std::size_t at = 1;
    while (at < section.size()) {
        const auto* begin = section.data() + at;
        const auto* end =
            static_cast<const unsigned char*>(std::memchr(begin, 0, section.size() - at));
        if (end == nullptr || end == begin)
            break;
        names.emplace_back(reinterpret_cast<const char*>(begin), end - begin);
        at += static_cast<std::size_t>(end - begin) + 1;
    }
    return names;
}

std::string HandOverSection::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string path = runtime;
        if (path.back() != '/')
            path += '/';
        return path + kName;
    }
    return "/tmp/" + std::string(kName) + "-" + std::to_string(::geteuid());
}

HandOverSection::HandOverSection(std::string path) : Path_(std::move(path)) {}

HandOverSection::~HandOverSection() {
    Close();
}

bool HandOverSection::OpenChecked(int flags) {
    Close();
    const int fd = ::open(Path_.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !IsOurRegularFile(status)) {
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    return true;
}

bool HandOverSection::Create() {
    if (!OpenChecked(O_CREAT))
        return false;
    struct stat status;
    if (::fstat(Fd_, &status) != 0 ||
        (static_cast<std::size_t>(status.st_size) != kSize &&
         ::ftruncate(Fd_, static_cast<off_t>(kSize)) != 0) ||
        ((status.st_mode & 07777) != 0600 && ::fchmod(Fd_, 0600) != 0)) {
        Close();
        return false;
    }
    return true;
}

bool HandOverSection::Open() {
    return OpenChecked(0);
}

bool HandOverSection::StillWhole() const {
    struct stat status;
    return ::fstat(Fd_, &status) == 0 && IsOurRegularFile(status) &&
           static_cast<std::size_t>(status.st_size) == kSize;
}

bool HandOverSection::Map() {
    if (View_ != nullptr)
        return true;
    if (Fd_ < 0)
        return false;
    // Touching a page beyond the end of a shortened file would raise SIGBUS.
    if (!StillWhole())
        return false;
    void* view = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, Fd_, 0);
    if (view == MAP_FAILED)
        return false;
    View_ = static_cast<unsigned char*>(view);
    return true;
}

std::optional<bool> HandOverSection::PeekPending() const {
    if (Fd_ < 0)
        return std::nullopt;
    if (!StillWhole())
        return std::nullopt;
    unsigned char flag = 0;
    ssize_t got;
    do {
        got = ::pread(Fd_, &flag, 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got != 1)
        return std::nullopt;
    return flag != 0;
}

void HandOverSection::Unmap() {
    if (View_ == nullptr)
        return;
    ::munmap(View_, kSize);
    View_ = nullptr;
}

void HandOverSection::Close() {
    Unmap();
    if (Fd_ < 0)
        return;
    ::close(Fd_);
    Fd_ = -1;
}

void HandOverSection::Remove() {
    if (Fd_ < 0)
        return;
    struct stat ours;
    struct stat there;
    if (::fstat(Fd_, &ours) == 0 && ::lstat(Path_.c_str(), &there) == 0 &&
        ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
        ::unlink(Path_.c_str());
}

bool HandOverSection::IsPending() const {
    return std::atomic_ref<unsigned char>(View_[0]).load(std::memory_order_acquire) != 0;
}

void HandOverSection::ClearPending() {
    std::atomic_ref<unsigned char>(View_[0]).store(0, std::memory_order_release);
}

std::size_t HandOverSection::WriteList(const std::vector<std::string>& names) {
    const std::size_t written = WriteHandOverNames({View_, kSize}, names);
    std::atomic_ref<unsigned char>(View_[0]).store(1, std::memory_order_release);
    return written;
}

std::optional<std::vector<std::string>> HandOverSection::PendingNames() const {
    if (!IsPending())
        return std::nullopt;
    return ReadHandOverNames({View_, kSize});
}

bool HandOverSection::TakeTurn(std::chrono::milliseconds limit) {
    while (::flock(Fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (IsPending()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kTurnPollInterval);
    }
    return true;
}
