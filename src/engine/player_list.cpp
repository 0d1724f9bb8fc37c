#include "engine/lp_midas_player.h"

#include <algorithm>

lpDMM* lpMIDASPlayer::EntryAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return List[static_cast<std::size_t>(index)].get();
}

int lpMIDASPlayer::IndexOf(const lpDMM* entry) const {
    if (entry == nullptr)
        return -1;
    const auto it = std::find_if(List.begin(), List.end(),
                                 [entry](const auto& own) { return own.get() == entry; });
    return it == List.end() ? -1 : static_cast<int>(it - List.begin());
}

lpDMM* lpMIDASPlayer::FindByPath(std::string_view path) const {
    // Paths are unique in the list, so the index yields exactly the first match in list order.
    const auto it = PathIndex.find(path);
    return it == PathIndex.end() ? nullptr : it->second;
}

lpDMM* lpMIDASPlayer::FindByName(std::string_view name) const {
    for (const auto& entry : List)
        if (entry->GetModuleName() == name)
            return entry.get();
    return nullptr;
}

lpDMM* lpMIDASPlayer::AddEntry(std::string_view path, std::string_view moduleName) {
    auto entry = std::make_unique<lpDMM>(std::string(path), std::string(moduleName));
    if (!PathIndex.try_emplace(entry->GetPath(), entry.get()).second)
        return nullptr;
    List.push_back(std::move(entry));
    return List.back().get();
}

void lpMIDASPlayer::Remove(const lpDMM* entry) {
    const int index = IndexOf(entry);
    if (index < 0)
        return;
    const auto position = List.begin() + index;
    if (position->get() == Current) {
        UnloadCurrent();
        Current = nullptr;
    }
    PathIndex.erase((*position)->GetPath());
    List.erase(position);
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
    Current = nullptr;
    PathIndex.clear();
    List.clear();
}

std::string lpMIDASPlayer::GetCurrentName() const {
    return Current == nullptr ? std::string() : Current->GetModuleName();
}

std::string lpMIDASPlayer::GetCurrentPath() const {
    return Current == nullptr ? std::string() : Current->GetPath();
}

int lpMIDASPlayer::GetCurrentIndex() const {
    const int index = IndexOf(Current);
    return index < 0 ? NoEntryIndex : index;
}
