#include "engine/lp_dmm.h"

#include "platform/code_page.h"
#include "sound/sound_library.h"

void lpDMM::ReadModuleName(SoundLibrary& library) {
    char songName[32] = {};
    if (!library.ReadSongName(Path, songName)) {
        SetModuleName(std::string(NoTrackInfoName));
        return;
    }
    // The whole field is passed so that a title without a NUL still ends at its 32nd byte.
    SetModuleName(OemToChar(std::string_view(songName, sizeof songName)));
}
