/*
 * Stubs out every sound-library call with a fixed answer, so that the playlist benchmarks run
 * without loading or playing sound. Start-up and control calls report success. Loading yields
 * handle 0, and every call that takes a module or play handle reports failure or returns 0, so
 * callers that check results see a library that starts but never loads a module.
 */
#pragma once

#include <string>

#include "sound/sound_library.h"

// A sound library that does nothing and loads nothing: the benchmarks that measure the playlist
// and its window use it, so that only the playlist is measured.
class NullSoundLibrary final : public SoundLibrary {
public:
    bool MIDASstartup() override { return true; }
    bool MIDASinit() override { return true; }
    bool MIDASstartBackgroundPlay(int) override { return true; }
    bool MIDASclose() override { return true; }
    bool MIDASsetOption(int, int) override { return true; }
    bool MIDASsuspend() override { return true; }
    bool MIDASresume() override { return true; }
    // Returns 0 whatever the path, the handle that the retrieval benchmark also counts as not
    // loaded.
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
