#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The shared section through which a second start of the program hands its command-line files
// to the instance that runs already.
//
// The section is a file of exactly kSize bytes (sparse) named kName in the user's runtime
// folder. Byte 0 is the pending flag: 0 means nothing is pending, the sender stores 1, and the
// receiver takes any other value as pending. From byte 1 on, the sender's names follow in order,
// each as its bytes and one zero byte, and one more zero byte ends the list (an empty string ends
// it). The sender writes the names first and then stores the flag with release order; the
// receiver reads the flag before it reads the names, so the names are complete whenever the flag
// is seen.
//
// The section belongs to one user. It is opened without following symbolic links and used only
// when it is a regular file owned by the calling process's effective user, with mode 0600 and
// kSize bytes. The sender maps it; before the mapping its size is checked again, so a file that
// was cut short is refused instead of faulting on access. The receiver never maps it: it copies
// the names out with reads bounded by the file's size at that moment, so another process that
// cuts the file short can never make it fault.
//
// The running instance makes the section afresh (Create) and then names it, by device and inode,
// in the instance lock file beside it (InstanceLock). A sender writes only into the section so
// named (OpenLive), so a file left over from an earlier run, or one made by somebody else, never
// swallows a list.
//
// Senders take turns: TakeTurn holds an exclusive lock on the file (released by Close) and
// waits a bounded time until the receiver has taken the previous list.
//
// An object is used by one thread at a time; two processes (or two objects) share the section
// only through the protocol above. No Qt.
// What the receiver found when it looked for a pending list (HandOverSection::TakePending).
struct HandOverTake {
    enum class Status {
        NothingPending,
        // The names were copied and the flag cleared.
        Taken,
        // The file is no longer the user's own whole section (cut short, replaced by another
        // kind of file, its mode changed) or could not be read; nothing was taken.
        Damaged,
    };
    Status status = Status::NothingPending;
    std::vector<std::string> names;
    // More names were pending than the receiver takes at once; the rest were dropped.
    bool cut = false;
};

class HandOverSection {
public:
    static constexpr const char* kName = "vorkalni12";
    static constexpr std::size_t kSize = 0xFFFFFF;
    // How long a sender waits for the receiver to take the previous list.
    static constexpr std::chrono::milliseconds kTurnWait{2000};
    // How long a sender waits for a running instance that is still starting to make its section
    // (the section comes with its main window, which a loaded machine may take seconds to show).
    static constexpr std::chrono::milliseconds kSectionWait{15000};

    // The section's path for this user: kName in $XDG_RUNTIME_DIR when that names an absolute
    // folder, else /tmp/vorkalni12-<uid>.
    static std::string DefaultPath();

    explicit HandOverSection(std::string path = DefaultPath());
    // Unmaps and closes; the file stays.
    ~HandOverSection();

    HandOverSection(const HandOverSection&) = delete;
    HandOverSection& operator=(const HandOverSection&) = delete;

    const std::string& Path() const { return Path_; }

    // The receiver's open: makes a new section file of kSize bytes with mode 0600 and nothing
    // pending, puts it at the path in one step (replacing a file or symbolic link there, never
    // following it), and names it in the instance lock file as the live section. Fails (and
    // leaves the section closed) when the file cannot be made or put in place, for instance
    // when a folder or another user's file stands at the path.
    bool Create();
    // The sender's open: opens the existing file without creating it, with the checks above.
    bool Open();
    // The sender's open of the running instance's section: waits at most `limit` until the file
    // at the path is the user's whole section, the instance lock file names it as live and a
    // process holds that lock; gives up at once when no process holds it. Opened when it returns
    // Ready; NotFound when no file could be opened at the end, NotUsable when one could.
    enum class LiveResult { Ready, NotFound, NotUsable };
    LiveResult OpenLive(std::chrono::milliseconds limit = kSectionWait);
    bool IsOpen() const { return Fd_ >= 0; }

    // Maps the whole section. Fails when the section is not open, the file no longer has
    // kSize bytes or the system refuses the mapping. Mapping a mapped section does nothing.
    bool Map();
    void Unmap();
    // Whether a list is pending, read from the file without mapping it. Nothing when the section
    // is not open or the file fails the checks that Map makes (a file cut short, replaced or
    // unreadable).
    std::optional<bool> PeekPending() const;
    bool IsMapped() const { return View_ != nullptr; }
    // Whether the path still names the file this object has open (it may have been removed or
    // replaced by another process).
    bool IsStillAtPath() const;

    // The receiver's look at every tick, without mapping: when a list is pending, copies at most
    // `maxNames` names out of the file (reads bounded by its size at that moment), checks that
    // the file is still whole, and clears the flag at once, before the caller adds the names.
    // Needs an open section.
    HandOverTake TakePending(std::size_t maxNames);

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
    // The pending names in order, or nothing when none are pending. Does not clear the flag.
    std::optional<std::vector<std::string>> PendingNames() const;

    // The sender's turn: locks the file exclusively (waiting while another sender holds it),
    // then waits at most `limit` until nothing is pending. Returns whether nothing is pending
    // at the end; either way the lock is held until Close. A sender whose wait ran out must not
    // write. Needs a mapped section.
    bool TakeTurn(std::chrono::milliseconds limit = kTurnWait);

private:
    bool OpenChecked(int flags);
    // Whether the open file is still our own regular file of kSize bytes with mode 0600.
    bool StillWhole() const;
    bool IsNamedLive() const;

    std::string Path_;
    int Fd_ = -1;
    mutable std::optional<std::pair<dev_t, ino_t>> Identity_; // of Fd_'s file, once asked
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

// The same names read from the open file `fd` with reads that stop at `fileSize` (the file's
// size when the caller looked), at most `maxNames` of them; `*cut` tells whether more followed.
// Fails (nothing) when a read fails.
std::optional<std::vector<std::string>> ReadHandOverNames(int fd, std::size_t fileSize,
                                                          std::size_t maxNames, bool* cut);
