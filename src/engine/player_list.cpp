/*
 * Passes the player's playlist queries and edits to its Playlist and keeps Current in step.
 * Removing the current entry first unloads its module and clears Current. Clearing the list drops
 * Current.
 */
#include "engine/lp_midas_player.h"

lpDMM* lpMIDASPlayer::EntryAt(int index) const {
    return List.EntryAt(index);
}

int lpMIDASPlayer::IndexOf(const lpDMM* entry) const {
    return List.IndexOf(entry);
}

lpDMM* lpMIDASPlayer::FindByPath(std::string_view path) const {
    return List.FindByPath(path);
}

lpDMM* lpMIDASPlayer::FindByName(std::string_view name) const {
    return List.FindByName(name);
}

lpDMM* lpMIDASPlayer::AddEntry(std::string_view path, std::string_view moduleName) {
    return List.Add(path, moduleName);
}

void lpMIDASPlayer::Remove(const lpDMM* entry) {
    const int index = IndexOf(entry);
    // A null entry, or one not in this list, gives -1, and nothing is removed.
    if (index < 0)
        return;
    if (EntryAt(index) == Current) {
        // The entry's module is unloaded, which stops its playback, before the entry itself is
        // destroyed.
        UnloadCurrent();
        Current = nullptr;
    }
    List.EraseAt(index);
}

void lpMIDASPlayer::RemoveAt(int index) {
    Remove(EntryAt(index));
}

void lpMIDASPlayer::RemoveByPath(std::string_view path) {
    Remove(FindByPath(path));
}

void lpMIDASPlayer::RemoveByName(std::string_view name) {
    Remove(FindByName(name));
}

void lpMIDASPlayer::ClearList() {
    // Current is dropped before the entries it points into are destroyed.
    Current = nullptr;
    List.Clear();
}

std::string lpMIDASPlayer::GetCurrentName() const {
    return Current == nullptr ? std::string() : Current->GetModuleName();
}

std::string lpMIDASPlayer::GetCurrentPath() const {
    return Current == nullptr ? std::string() : Current->GetPath();
}

int lpMIDASPlayer::GetCurrentIndex() const {
    const int index = IndexOf(Current);
    // The -1 from IndexOf, which includes a null Current, becomes NoEntryIndex.
    return index < 0 ? NoEntryIndex : index;
}
