/*
 * Times three playlist operations on 100,000 entries through a player backed by NullSoundLibrary:
 * building the list with AddEntry, writing it with WriteList to a file in a fresh temporary
 * folder, and reading that file back with ReadList into a second, empty player. Each player lives
 * in its own block, so the writer is destroyed before the reader starts, and the read begins from
 * an empty list.
 */
#include "playlist_bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/lp_midas_player.h"
#include "null_sound_library.h"

namespace {

constexpr int EntryCount = 100000;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Figure(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", seconds);
    return text;
}

} // namespace

void RunPlaylistBench(std::ostream& out) {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    paths.reserve(EntryCount);
    names.reserve(EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        // i % 1000 spreads the entries over 1000 folder names while each file name stays unique,
        // e.g. i = 1234 gives dir234/tune1234.xm.
        paths.push_back("/home/user/mods/dir" + std::to_string(i % 1000) + "/tune" +
                        std::to_string(i) + ".xm");
        names.push_back("Tune number " + std::to_string(i));
    }

    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
    // passed; if it fails, nothing is measured.
    std::string folder = (std::filesystem::temp_directory_path() / "vk-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        out << "playlist benchmark: no temporary folder\n";
        return;
    }
    const std::string file = folder + "/bench.VPL";

    NullSoundLibrary library;
    double addSeconds = 0;
    double writeSeconds = 0;
    double readSeconds = 0;
    int readCount = 0;
    bool written = false;
    {
        lpMIDASPlayer player(library);
        const auto addStart = std::chrono::steady_clock::now();
        for (int i = 0; i < EntryCount; ++i)
            player.AddEntry(paths[i], names[i]);
        addSeconds = SecondsSince(addStart);

        player.SetListFile(file);
        const auto writeStart = std::chrono::steady_clock::now();
        const FileWriteResult result = player.WriteList();
        writeSeconds = SecondsSince(writeStart);
        written = result.ok;
        if (!result.ok)
            out << "WriteList failed: " << result.error << "\n";
    }
    {
        lpMIDASPlayer player(library);
        const auto readStart = std::chrono::steady_clock::now();
        player.ReadList(file);
        readSeconds = SecondsSince(readStart);
        // GetCount after the read shows how many entries came through the round trip, and the
        // printout sets that count beside EntryCount.
        readCount = player.GetCount();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    out << "Playlist of " << EntryCount << " entries:\n";
    out << "  " << EntryCount << " AddEntry calls took " << Figure(addSeconds)
        << " s (target 0.1 s)\n";
    out << "  WriteList took " << Figure(writeSeconds) << " s (target 0.15 s)"
        << (written ? "" : ", and failed") << "\n";
    out << "  ReadList took " << Figure(readSeconds) << " s for " << readCount
        << " entries (target 0.15 s)\n";
    out << "addentry_100k_s: " << Figure(addSeconds) << "\n";
    out << "writelist_100k_s: " << Figure(writeSeconds) << "\n";
    out << "readlist_100k_s: " << Figure(readSeconds) << "\n";
}
