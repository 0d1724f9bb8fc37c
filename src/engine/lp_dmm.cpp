#include "engine/lp_dmm.h"

#include "platform/code_page.h"
#include "sound/sound_library.h"

void lpDMM::ReadModuleName(SoundLibrary& library) {
    const MIDASmodule module = library.MIDASloadModule(Path);
    if (module == 0) {
        SetModuleName(std::string(NoTrackInfoName));
        return;
    }
    MIDASmoduleInfo info{};
    library.MIDASgetModuleInfo(module, &info);
    // The whole record is passed so that a title without a NUL still ends at its 32nd byte.
    std::string title = OemToChar(std::string_view(info.songName, sizeof info.songName));
    library.MIDASfreeModule(module);
    SetModuleName(std::move(title));
}
