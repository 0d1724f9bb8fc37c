#include "playlist_bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/lp_midas_player.h"

namespace {

constexpr int EntryCount = 100000;

// A sound library that does nothing: the playlist alone is measured.
class NullSoundLibrary : public SoundLibrary {
public:
    bool MIDASstartup() override { return true; }
    bool MIDASinit() override { return true; }
    bool MIDASstartBackgroundPlay(int) override { return true; }
    bool MIDASclose() override { return true; }
    bool MIDASsetOption(int, int) override { return true; }
    bool MIDASsuspend() override { return true; }
    bool MIDASresume() override { return true; }
    MIDASmodule MIDASloadModule(const std::string&) override { return 0; }
    bool MIDASgetModuleInfo(MIDASmodule, MIDASmoduleInfo*) override { return false; }
    bool MIDASgetInstrumentInfo(MIDASmodule, int, MIDASinstrumentInfo*) override { return false; }
    bool MIDASfreeModule(MIDASmodule) override { return false; }
    MIDASmodulePlayHandle MIDASplayModuleSection(MIDASmodule, unsigned, unsigned, unsigned,
                                                 bool) override {
        return 0;
    }
    bool MIDASstopModule(MIDASmodulePlayHandle) override { return false; }
    bool MIDASsetPosition(MIDASmodulePlayHandle, int) override { return false; }
    bool MIDASsetMusicVolume(MIDASmodulePlayHandle, unsigned) override { return false; }
    bool MIDASgetPlayStatus(MIDASmodulePlayHandle, MIDASplayStatus*) override { return false; }
    std::string MIDASgetVersionString() override { return "null"; }
};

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
        paths.push_back("/home/user/mods/dir" + std::to_string(i % 1000) + "/tune" +
                        std::to_string(i) + ".xm");
        names.push_back("Tune number " + std::to_string(i));
    }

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
        for (int i = 0; i < EntryCount; ++i) player.AddEntry(paths[i], names[i]);
        addSeconds = SecondsSince(addStart);

        player.SetListFile(file);
        const auto writeStart = std::chrono::steady_clock::now();
        const FileWriteResult result = player.WriteList();
        writeSeconds = SecondsSince(writeStart);
        written = result.ok;
        if (!result.ok) out << "WriteList failed: " << result.error << "\n";
    }
    {
        lpMIDASPlayer player(library);
        const auto readStart = std::chrono::steady_clock::now();
        player.ReadList(file);
        readSeconds = SecondsSince(readStart);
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
