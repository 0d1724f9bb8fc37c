#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The shared section through which a second start of the program hands its command-line files
// to the instance that runs already.
//
// The section is a file of exactly kSize bytes (sparse) named kName in the user's runtime
// folder, mapped shared by both processes. Byte 0 is the pending flag: 0 means nothing is
// pending, the sender stores 1, and the receiver takes any other value as pending. From byte 1
// on, the sender's names follow in order, each as its bytes and one zero byte, and one more
// zero byte ends the list (an empty string ends it). The sender writes the names first and then
// stores the flag with release order; the receiver loads the flag with acquire order before it
// reads the names, so the names are complete whenever the flag is seen.
//
// The section belongs to one user. It is opened without following symbolic links and used only
// when it is a regular file owned by the calling process's effective user; before every mapping
// its size is checked again, so a file that was cut short is refused instead of faulting on
// access. Nothing is ever read or written past its end, whatever bytes it holds.
//
// Senders take turns: TakeTurn holds an exclusive lock on the file (released by Close) and
// waits a bounded time until the receiver has taken the previous list.
//
// An object is used by one thread at a time; two processes (or two objects) share the section
// only through the protocol above. No Qt.
class HandOverSection {
public:
    static constexpr const char* kName = "vorkalni12";
    static constexpr std::size_t kSize = 0xFFFFFF;
    // How long a sender waits for the receiver to take the previous list.
    static constexpr std::chrono::milliseconds kTurnWait{2000};

    // The section's path for this user: kName in $XDG_RUNTIME_DIR when that names an absolute
    // folder, else /tmp/vorkalni12-<uid>.
    static std::string DefaultPath();

    explicit HandOverSection(std::string path = DefaultPath());
    // Unmaps and closes; the file stays.
    ~HandOverSection();

    HandOverSection(const HandOverSection&) = delete;
    HandOverSection& operator=(const HandOverSection&) = delete;

    const std::string& Path() const { return Path_; }

    // The receiver's open: opens the file, creating it with mode 0600 when it is missing, and
    // gives it kSize bytes. Fails (and leaves the section closed) when the path is a symbolic
    // link, not a regular file, not owned by this user, or cannot be opened or sized.
    bool Create();
    // The sender's open: opens the existing file without creating it, with the same checks.
    bool Open();
    bool IsOpen() const { return Fd_ >= 0; }

    // Maps the whole section. Fails when the section is not open, the file no longer has
    // kSize bytes or the system refuses the mapping. Mapping a mapped section does nothing.
    bool Map();
    void Unmap();
    // Whether a list is pending, read from the file without mapping it: the receiver's cheap
    // look at every tick. Nothing when the section is not open or the file fails the checks
    // that Map makes (a file cut short, replaced or unreadable).
    std::optional<bool> PeekPending() const;
    bool IsMapped() const { return View_ != nullptr; }

    // Unmaps, closes the file (which ends a turn) and forgets it. Closing a closed section does
    // nothing.
    void Close();
    // Removes the file from its folder, but only while it is still the file this object has
    // open (a newer file at the same path is left alone). Needs an open section.
    void Remove();

    // The following need a mapped section.

    // Whether byte 0 marks a list as pending (acquire load).
    bool IsPending() const;
    // Stores 0 into byte 0 (release store): nothing pending.
    void ClearPending();
    // The sender's write: the names as laid out above, then 1 into byte 0. Writes only the
    // leading names that fit with their ends into the section. Returns how many were written.
    std::size_t WriteList(const std::vector<std::string>& names);
    // The receiver's read: the pending names in order, or nothing when none are pending. Does
    // not clear the flag.
    std::optional<std::vector<std::string>> PendingNames() const;

    // The sender's turn: locks the file exclusively (waiting while another sender holds it),
    // then waits at most `limit` until nothing is pending. Returns whether nothing is pending
    // at the end; either way the lock is held until Close. Needs a mapped section.
    bool TakeTurn(std::chrono::milliseconds limit = kTurnWait);

private:
    bool OpenChecked(int flags);
    // Whether the open file is still our own regular file of kSize bytes.
    bool StillWhole() const;

    std::string Path_;
    int Fd_ = -1;
    unsigned char* View_ = nullptr;
};

// The layout on a plain range of bytes, the whole section or less. Neither touches a byte
// outside `section`.

// Writes `names` from byte 1 on with the list's end, leaving byte 0 as it is. Writes only the
// leading names that fit with their ends. Returns how many were written.
std::size_t WriteHandOverNames(std::span<unsigned char> section,
                               const std::vector<std::string>& names);
// The names from byte 1 on, in order, up to the first empty string or the section's end. A
// last name that the end cuts off before its zero byte is not a name and is left out.
std::vector<std::string> ReadHandOverNames(std::span<const unsigned char> section);
