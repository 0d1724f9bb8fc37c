#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sound/sound_library.h"

// A sound library that plays nothing: it records every call, in order, as one line of text,
// and answers as the test scripted it.
//
// The lines read like the calls: the operation's name and its arguments in decimal, separated
// by commas, e.g. "MIDASloadModule(/mods/a.mod)", "MIDASplayModuleSection(1,0,19,0,1)",
// "MIDASstartup()". Booleans are written 0 or 1.
//
// By default every path loads as DefaultModule() (a valid module of 20 arrangement positions);
// SetModule gives a path its own module, FailLoad makes a path fail to load. Handles are
// numbered from 1 in the order they are given out, modules and plays alike, so every handle
// is non-zero and distinct: the first load of a test gives module 1, a play right after it
// play handle 2. Play status is all zero until SetPlayStatus scripts it.
class RecordingSoundLibrary : public SoundLibrary {
public:
    struct Module {
        // Raw title bytes (code page 437); the first 31 bytes are used.
        std::string title = "Recorded Tune";
        std::uint32_t songLength = 20;
        std::uint32_t numPatterns = 8;
        std::uint32_t numInstruments = 4;
        std::uint32_t numChannels = 4;
        // Raw instrument names by index (code page 437); instruments beyond these have empty
        // names.
        std::vector<std::string> instrumentNames;
        // Seconds of one pass through the song, its arrangement positions all equally long; 0
        // leaves the play's time unknown (GetPlayTime answers false).
        double songSeconds = 0;
    };

    // ---- Scripting ----
    Module& DefaultModule() { return Default; }
    void SetModule(const std::string& path, Module module);
    void FailLoad(const std::string& path);
    // While set, paths without a module of their own fail to load too.
    void SetUnknownPathsFail(bool fail) { UnknownPathsFail = fail; }
    // While set, MIDASplayModuleSection returns 0.
    void SetPlayFails(bool fail) { PlayFails = fail; }
    void SetPlayStatus(MIDASmodulePlayHandle handle, const MIDASplayStatus& status);
    // The position in seconds that GetPlayTime reports for the play `handle`.
    void SetPlaySeconds(MIDASmodulePlayHandle handle, double seconds);
    // What GetPatternText answers for every pattern of every loaded module; until it is set, it
    // answers false.
    void SetPatternText(PatternText text) { Text = std::move(text); }
    // What MIDASgetVersionString and GetOutputVersionString answer; by default "recording sound
    // library" and "recording output".
    void SetVersionStrings(std::string version, std::string output);

    // ---- Inspection ----
    const std::vector<std::string>& Calls() const { return Log; }
    void ClearCalls() { Log.clear(); }
    // The handle given out by the last successful load or play; 0 before the first.
    MIDASmodule LastModuleHandle() const { return LastModule; }
    MIDASmodulePlayHandle LastPlayHandle() const { return LastPlay; }
    // Modules loaded and not yet freed, plays started and not yet stopped.
    int LiveModuleCount() const { return static_cast<int>(Modules.size()); }
    int LivePlayCount() const { return static_cast<int>(Plays.size()); }
    // How many times GetPatternText was asked.
    int PatternTextRequests() const { return TextRequests; }

    // ---- SoundLibrary ----
    bool MIDASstartup() override;
    bool MIDASinit() override;
    bool MIDASstartBackgroundPlay(int pollRate) override;
    bool MIDASclose() override;
    bool MIDASsetOption(int option, int value) override;
    bool MIDASsuspend() override;
    bool MIDASresume() override;
    MIDASmodule MIDASloadModule(const std::string& fileName) override;
    bool MIDASgetModuleInfo(MIDASmodule module, MIDASmoduleInfo* info) override;
    bool MIDASgetInstrumentInfo(MIDASmodule module, int instNum,
                                MIDASinstrumentInfo* info) override;
    bool MIDASfreeModule(MIDASmodule module) override;
    MIDASmodulePlayHandle MIDASplayModuleSection(MIDASmodule module, unsigned startPos,
                                                 unsigned endPos, unsigned restartPos,
                                                 bool loopSong) override;
    bool MIDASstopModule(MIDASmodulePlayHandle playHandle) override;
    bool MIDASsetPosition(MIDASmodulePlayHandle playHandle, int newPosition) override;
    bool MIDASsetMusicVolume(MIDASmodulePlayHandle playHandle, unsigned volume) override;
    bool MIDASgetPlayStatus(MIDASmodulePlayHandle playHandle, MIDASplayStatus* status) override;
    std::string MIDASgetVersionString() override;
    // Answered as scripted and, being a query of text beside MIDASgetVersionString, not recorded.
    std::string GetOutputVersionString() override;
    // Always "mod", "s3m", "xm", "it" and "669", without recording a call.
    std::vector<std::string> GetSupportedExtensions() override;
    // Answered as scripted and, being a query made on every poll, not recorded.
    bool GetPlayTime(MIDASmodulePlayHandle playHandle, double* positionSeconds,
                     double* songSeconds) override;
    // Recorded with the seconds in milliseconds, e.g. "SeekToEntryAt(2,61500)"; moves the
    // play's status and seconds to the start of the entry that holds `seconds`.
    int SeekToEntryAt(MIDASmodulePlayHandle playHandle, double seconds) override;
    // Answered as scripted (SetPatternText) for a loaded module, and counted, not recorded.
    bool GetPatternText(MIDASmodule module, int pattern, int width, PatternText* text) override;

private:
    struct PlayRecord {
        MIDASplayStatus status{};
        double seconds = 0;
        double songSeconds = 0;
        std::uint32_t songLength = 0;
    };

    void Record(const std::string& name, const std::vector<std::string>& args = {});

    Module Default;
    std::map<std::string, Module> Scripted;
    std::set<std::string> Failing;
    bool UnknownPathsFail = false;
    bool PlayFails = false;
    std::string Version = "recording sound library";
    std::string OutputVersion = "recording output";

    std::uint32_t NextHandle = 1;
    MIDASmodule LastModule = 0;
    MIDASmodulePlayHandle LastPlay = 0;
    std::map<MIDASmodule, Module> Modules;
    std::map<MIDASmodulePlayHandle, PlayRecord> Plays;
    std::vector<std::string> Log;
    std::optional<PatternText> Text;
    int TextRequests = 0;
};
