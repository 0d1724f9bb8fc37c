// vorkalin-modinfo FILE...: what the player's sound library reports about module files, one line
// per file. --duration adds the song's length in seconds, measured by rendering the song through
// the library's own render path; --json prints one JSON object per line instead of text.

#include "json_text.h"
#include "platform/code_page.h"
#include "sound/openmpt_sound_library.h"
#include "sound/render_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Report {
    std::string file;
    std::string error; // empty when the file was read
    std::string title; // UTF-8
    MIDASmoduleInfo info{};
    std::vector<std::string> instrumentNames; // UTF-8
    std::optional<double> durationSeconds;
};

std::string WhyNotLoadable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return "not a module the sound library can load (damaged or unknown format)";
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Report Inspect(SoundLibrary& library, const std::string& path, bool withDuration) {
    Report r;
    r.file = path;
    const MIDASmodule module = library.MIDASloadModule(path);
    if (module == 0) {
        r.error = WhyNotLoadable(path);
        return r;
    }
    library.MIDASgetModuleInfo(module, &r.info);
    r.title = OemToChar(std::string_view(r.info.songName, strnlen(r.info.songName, 32)));
    for (std::uint32_t i = 0; i < r.info.numInstruments; ++i) {
        MIDASinstrumentInfo inst{};
        library.MIDASgetInstrumentInfo(module, static_cast<int>(i), &inst);
        r.instrumentNames.push_back(
            OemToChar(std::string_view(inst.instName, strnlen(inst.instName, 32))));
    }
    library.MIDASfreeModule(module);

    if (withDuration) {
        const auto bytes = ReadBytes(path);
        if (bytes) r.durationSeconds = MeasureDurationSeconds(*bytes);
        if (!r.durationSeconds) r.error = "the song's duration could not be measured";
    }
    return r;
}

void PrintText(const Report& r) {
    if (!r.error.empty()) {
        std::fprintf(stderr, "vorkalin-modinfo: %s: %s\n", r.file.c_str(), r.error.c_str());
        return;
    }
    std::string line = r.file + ": title " + JsonString(r.title) +
                       ", song length " + std::to_string(r.info.songLength) +
                       ", patterns " + std::to_string(r.info.numPatterns) +
                       ", channels " + std::to_string(r.info.numChannels) +
                       ", instruments " + std::to_string(r.info.numInstruments);
    if (r.durationSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", *r.durationSeconds);
        line += std::string(", duration ") + seconds + " s";
    }
    line += ", names [";
    for (std::size_t i = 0; i < r.instrumentNames.size(); ++i) {
        if (i > 0) line += ", ";
        line += JsonString(r.instrumentNames[i]);
    }
    line += "]";
    std::printf("%s\n", line.c_str());
}

void PrintJson(const Report& r) {
    std::string line = "{\"file\":" + JsonString(r.file);
    if (!r.error.empty()) {
        line += ",\"error\":" + JsonString(r.error) + "}";
        std::printf("%s\n", line.c_str());
        return;
    }
    line += ",\"title\":" + JsonString(r.title) +
            ",\"songLength\":" + std::to_string(r.info.songLength) +
            ",\"patterns\":" + std::to_string(r.info.numPatterns) +
            ",\"channels\":" + std::to_string(r.info.numChannels) +
            ",\"instruments\":" + std::to_string(r.info.numInstruments) +
            ",\"instrumentNames\":[";
    for (std::size_t i = 0; i < r.instrumentNames.size(); ++i) {
        if (i > 0) line += ",";
        line += JsonString(r.instrumentNames[i]);
    }
    line += "]";
    if (r.durationSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", *r.durationSeconds);
        line += std::string(",\"durationSeconds\":") + seconds;
    }
    line += "}";
    std::printf("%s\n", line.c_str());
}

int Usage() {
    std::fprintf(stderr, "usage: vorkalin-modinfo [--json] [--duration] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool json = false;
    bool duration = false;
    bool optionsDone = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && arg == "--json") json = true;
        else if (!optionsDone && arg == "--duration") duration = true;
        else if (!optionsDone && arg == "--") optionsDone = true;
        else if (!optionsDone && arg.size() > 1 && arg[0] == '-') return Usage();
        else files.push_back(arg);
    }
    if (files.empty()) return Usage();

    OpenMptSoundLibrary library;
    library.MIDASstartup();
    library.MIDASinit();
    int failed = 0;
    for (const std::string& file : files) {
        const Report r = Inspect(library, file, duration);
        if (!r.error.empty()) ++failed;
        if (json) PrintJson(r);
        else PrintText(r);
        std::fflush(stdout);
    }
    library.MIDASclose();
    return failed > 0 ? 1 : 0;
}
