#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/lp_midas_player.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"

// Names each case of a table of cases after its `label`.
struct ByLabel {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& row) const {
        return row.param.label;
    }
};

// A player on a recording sound library, with the start-up calls already cleared.
class PlayerTest : public testing::Test {
protected:
    PlayerTest() { Library.ClearCalls(); }

    // Adds entries /mods/0.mod, /mods/1.mod, ... named "Tune 0", "Tune 1", ...
    void AddEntries(int count) {
        for (int i = 0; i < count; ++i)
            Player.AddEntry(PathOf(i), "Tune " + std::to_string(i));
    }
    static std::string PathOf(int i) { return "/mods/" + std::to_string(i) + ".mod"; }

    // Paths and names of every entry, in list order.
    std::vector<std::pair<std::string, std::string>> Entries() const {
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& entry : Player.GetList())
            result.emplace_back(entry->GetPath(), entry->GetModuleName());
        return result;
    }

    RecordingSoundLibrary Library;
    lpMIDASPlayer Player{Library};
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
