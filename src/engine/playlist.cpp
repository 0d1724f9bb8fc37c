/*
 * Owns the playlist entries in order through unique pointers. PathIndex maps each entry's path to
 * that entry, which keeps paths unique and makes path lookup a map search. Add, erase and clear
 * update both together. Name lookup scans the list.
 */
#include "engine/playlist.h"

#include <algorithm>
#include <string>

lpDMM* Playlist::EntryAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return Entries[static_cast<std::size_t>(index)].get();
}

int Playlist::IndexOf(const lpDMM* entry) const {
    // A null entry gives -1, the same as an entry that is not found.
    if (entry == nullptr)
        return -1;
    const auto it = std::find_if(Entries.begin(), Entries.end(),
                                 [entry](const auto& own) { return own.get() == entry; });
    return it == Entries.end() ? -1 : static_cast<int>(it - Entries.begin());
}

lpDMM* Playlist::FindByPath(std::string_view path) const {
    // Paths are unique, so the index yields exactly the first match in list order.
    const auto it = PathIndex.find(path);
    return it == PathIndex.end() ? nullptr : it->second;
}

lpDMM* Playlist::FindByName(std::string_view name) const {
    // Names may repeat; the first match in list order wins.
    for (const auto& entry : Entries)
        if (entry->GetModuleName() == name)
            return entry.get();
    return nullptr;
}

lpDMM* Playlist::Add(std::string_view path, std::string_view moduleName) {
    auto entry = std::make_unique<lpDMM>(std::string(path), std::string(moduleName));
    // A duplicate path returns null, and the new entry is destroyed without being added.
    if (!PathIndex.try_emplace(entry->GetPath(), entry.get()).second)
        return nullptr;
    Entries.push_back(std::move(entry));
    return Entries.back().get();
}

void Playlist::EraseAt(int index) {
    if (index < 0 || index >= GetCount())
        return;
    const auto position = Entries.begin() + index;
    // The key views the entry's path: it goes before the entry does.
    PathIndex.erase((*position)->GetPath());
    Entries.erase(position);
}

void Playlist::Clear() {
    // The map goes first, because its keys view the entries' paths.
    PathIndex.clear();
    Entries.clear();
}
