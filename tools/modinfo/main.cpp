// vorkalin-modinfo FILE...: what the player's sound library reports about module files, one line
// per file. --duration adds the song's length in seconds, measured by rendering the song through
// the library's own render path; --json prints one JSON object per line instead of text.

#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "report.h"
#include "sound/openmpt_sound_library.h"
#include "sound/render_path.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

Report Inspect(SoundLibrary& library, const std::string& path, bool withDuration) {
    Report r;
    r.file = path;
    // The library refuses FIFOs, devices and huge files without waiting or reading them; only a
    // refusal needs a second look, for its reason.
    const MIDASmodule module = library.MIDASloadModule(path);
    if (module == 0) {
        const WholeFile file = ReadWholeFile(path, kMaxModuleFileBytes);
        r.error = file.Ok() ? "not a module the sound library can load (damaged or unknown format)"
                            : file.Reason();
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
        const WholeFile file = ReadWholeFile(path, kMaxModuleFileBytes);
        if (file.Ok())
            r.duration = MeasureDurationSeconds(file.bytes);
        if (!r.duration)
            r.error = "the song's duration could not be measured";
    }
    return r;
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
        if (!optionsDone && arg == "--json")
            json = true;
        else if (!optionsDone && arg == "--duration")
            duration = true;
        else if (!optionsDone && arg == "--")
            optionsDone = true;
        else if (!optionsDone && arg.size() > 1 && arg[0] == '-')
            return Usage();
        else
            files.push_back(arg);
    }
    if (files.empty())
        return Usage();

    OpenMptSoundLibrary library;
    library.MIDASstartup();
    library.MIDASinit();
    int failed = 0;
    for (const std::string& file : files) {
        const Report r = Inspect(library, file, duration);
        if (!r.error.empty())
            ++failed;
        const std::string line = json ? JsonLine(r) : TextLine(r);
        std::fprintf(!json && !r.error.empty() ? stderr : stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
    library.MIDASclose();
    return failed > 0 ? 1 : 0;
}
