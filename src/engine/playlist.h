#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lp_dmm.h"

// The ordered list of module entries that the player keeps, with the index of their paths.
//
// Entries are indexed from 0 in the order they were added, and the playlist owns them: an entry
// lives until it is erased, the playlist is cleared or the playlist is destroyed. No two entries
// have equal paths (compared byte for byte); Add refuses a path that is present in constant time
// on average, through an index whose keys view the entries' own paths. Entry references handed
// out stay valid until that entry is destroyed, also across a move of the whole playlist, since
// the entries themselves never move. Where an operation takes an entry it only compares
// addresses with its own entries and never follows the pointer, so an entry of another playlist
// or one destroyed meanwhile stands for none.
//
// A playlist can be moved but not copied: its entries are identities that callers hold. It
// knows nothing of playing; which entry is current is the player's business. Not thread-safe.
class Playlist {
public:
    using EntryList = std::vector<std::unique_ptr<lpDMM>>;

    Playlist() = default;
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;
    Playlist(Playlist&&) = default;
    Playlist& operator=(Playlist&&) = default;

    int GetCount() const { return static_cast<int>(Entries.size()); }
    // The entry at `index`; nullptr when index < 0 or index >= GetCount().
    lpDMM* EntryAt(int index) const;
    // The index of `entry` among the playlist's own entries (by address); -1 when it is none of
    // them or nullptr. Linear in the count.
    int IndexOf(const lpDMM* entry) const;
    // The entry whose path equals `path` byte for byte; nullptr when none. Constant time on
    // average.
    lpDMM* FindByPath(std::string_view path) const;
    // The first entry in list order whose module name equals `name` byte for byte; nullptr when
    // none. Linear in the count.
    lpDMM* FindByName(std::string_view name) const;
    // Appends a new entry and returns it; returns nullptr and changes nothing (the present
    // entry keeps its name) when an entry with this path is in the playlist already.
    lpDMM* Add(std::string_view path, std::string_view moduleName);
    // Destroys the entry at `index` and moves the entries behind it one place forward; nothing
    // when the index is out of range.
    void EraseAt(int index);
    // Destroys every entry.
    void Clear();
    // The entries in list order, for iterating.
    const EntryList& GetEntries() const { return Entries; }

private:
    EntryList Entries;
    // Path -> entry of every entry; the keys view the entries' own paths, which never change.
    std::unordered_map<std::string_view, lpDMM*> PathIndex;
};
