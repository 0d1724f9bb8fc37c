/*
 * Implements the recording sound library: most SoundLibrary calls append one text line through
 * Record and then answer from scripted state. A load copies a Module (the path's own, else
 * Default) into Modules under a fresh handle; a play takes its handle from the same counter and
 * keeps a PlayRecord holding its status, its reported seconds, and the songSeconds and songLength
 * copied from the module at play time. Freeing, stopping and MIDASclose erase entries, so later
 * calls on those handles answer false or -1.
 */
#include "support/recording_sound_library.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Decimal text for log arguments; a bool argument converts to 0 or 1.
std::string Num(long long value) {
    return std::to_string(value);
}

// Copies at most size - 1 bytes and always leaves a NUL after them.
void CopyText(char* destination, std::size_t size, const std::string& text) {
    // size must be at least 1. The whole rest of the field is zeroed, not just one byte: 5 bytes
    // into a 32-byte field copy 5 and zero 27, 40 bytes copy 31 and zero 1.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), n);
    std::memset(destination + n, 0, size - n);
}

} // namespace

// Arguments are joined by commas without spaces: name "X" with {"1","0"} gives "X(1,0)", and no
// arguments give "X()".
void RecordingSoundLibrary::Record(const std::string& name, const std::vector<std::string>& args) {
    std::string line = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        line += (i == 0 ? "" : ",") + args[i];
    Log.push_back(line + ")");
}

// Leaving Failing keeps the two sets apart, so the latest scripting of a path wins; FailLoad does
// the reverse.
void RecordingSoundLibrary::SetModule(const std::string& path, Module module) {
    Failing.erase(path);
    Scripted[path] = std::move(module);
}

void RecordingSoundLibrary::FailLoad(const std::string& path) {
    Scripted.erase(path);
    Failing.insert(path);
}

// operator[] creates a record for a handle not yet live, which then counts in LivePlayCount; a
// later play given that handle replaces the whole record.
void RecordingSoundLibrary::SetPlayStatus(MIDASmodulePlayHandle handle,
                                          const MIDASplayStatus& status) {
    Plays[handle].status = status;
}

bool RecordingSoundLibrary::MIDASstartup() {
    Record("MIDASstartup");
    return true;
}

bool RecordingSoundLibrary::MIDASinit() {
    Record("MIDASinit");
    return true;
}

bool RecordingSoundLibrary::MIDASstartBackgroundPlay(int pollRate) {
    Record("MIDASstartBackgroundPlay", {Num(pollRate)});
    return true;
}

// The log, the scripting and NextHandle survive, so handles after a close still differ from the
// ones before it.
bool RecordingSoundLibrary::MIDASclose() {
    Record("MIDASclose");
    Modules.clear();
    Plays.clear();
    return true;
}

bool RecordingSoundLibrary::MIDASsetOption(int option, int value) {
    Record("MIDASsetOption", {Num(option), Num(value)});
    return true;
}

bool RecordingSoundLibrary::MIDASsuspend() {
    Record("MIDASsuspend");
    return true;
}

bool RecordingSoundLibrary::MIDASresume() {
    Record("MIDASresume");
    return true;
}

// A failed load is still logged but uses no handle. The module is copied here, so later edits to
// DefaultModule() or SetModule leave loaded modules unchanged.
MIDASmodule RecordingSoundLibrary::MIDASloadModule(const std::string& fileName) {
    Record("MIDASloadModule", {fileName});
    if (Failing.count(fileName) != 0)
        return 0;
    const auto scripted = Scripted.find(fileName);
    if (scripted == Scripted.end() && UnknownPathsFail)
        return 0;
    const MIDASmodule handle = NextHandle++;
    Modules[handle] = scripted == Scripted.end() ? Default : scripted->second;
    LastModule = handle;
    return handle;
}

bool RecordingSoundLibrary::MIDASgetModuleInfo(MIDASmodule module, MIDASmoduleInfo* info) {
    Record("MIDASgetModuleInfo", {Num(module)});
    const auto it = Modules.find(module);
    if (it == Modules.end() || info == nullptr)
        return false;
    // The title is cut to the field size minus one byte.
    CopyText(info->songName, sizeof info->songName, it->second.title);
    info->songLength = it->second.songLength;
    info->numPatterns = it->second.numPatterns;
    info->numInstruments = it->second.numInstruments;
    info->numChannels = it->second.numChannels;
    return true;
}

bool RecordingSoundLibrary::MIDASgetInstrumentInfo(MIDASmodule module, int instNum,
                                                   MIDASinstrumentInfo* info) {
    Record("MIDASgetInstrumentInfo", {Num(module), Num(instNum)});
    const auto it = Modules.find(module);
    if (it == Modules.end() || info == nullptr || instNum < 0 ||
        static_cast<std::uint32_t>(instNum) >= it->second.numInstruments)
        return false;
    *info = MIDASinstrumentInfo{};
    const auto& names = it->second.instrumentNames;
    // The range check above uses numInstruments, not the name count; indexes past the names keep
    // the empty name left by the zeroing.
    if (static_cast<std::size_t>(instNum) < names.size())
        CopyText(info->instName, sizeof info->instName, names[static_cast<std::size_t>(instNum)]);
    return true;
}

bool RecordingSoundLibrary::MIDASfreeModule(MIDASmodule module) {
    Record("MIDASfreeModule", {Num(module)});
    return Modules.erase(module) != 0;
}

MIDASmodulePlayHandle
RecordingSoundLibrary::MIDASplayModuleSection(MIDASmodule module, unsigned startPos,
                                              unsigned endPos, unsigned restartPos, bool loopSong) {
    Record("MIDASplayModuleSection",
           {Num(module), Num(startPos), Num(endPos), Num(restartPos), Num(loopSong)});
    // Only module, PlayFails and loaded state decide success; the positions and loopSong are
    // logged and not stored.
    if (PlayFails || Modules.count(module) == 0)
        return 0;
    const MIDASmodulePlayHandle handle = NextHandle++;
    const Module& played = Modules.at(module);
    Plays[handle] = PlayRecord{{}, 0, played.songSeconds, played.songLength};
    LastPlay = handle;
    return handle;
}

bool RecordingSoundLibrary::MIDASstopModule(MIDASmodulePlayHandle playHandle) {
    Record("MIDASstopModule", {Num(playHandle)});
    return Plays.erase(playHandle) != 0;
}

// Only logs and checks the handle; the scripted status and seconds stay as they were.
bool RecordingSoundLibrary::MIDASsetPosition(MIDASmodulePlayHandle playHandle, int newPosition) {
    Record("MIDASsetPosition", {Num(playHandle), Num(newPosition)});
    return Plays.count(playHandle) != 0;
}

bool RecordingSoundLibrary::MIDASsetMusicVolume(MIDASmodulePlayHandle playHandle, unsigned volume) {
    Record("MIDASsetMusicVolume", {Num(playHandle), Num(volume)});
    return Plays.count(playHandle) != 0;
}

bool RecordingSoundLibrary::MIDASgetPlayStatus(MIDASmodulePlayHandle playHandle,
                                               MIDASplayStatus* status) {
    Record("MIDASgetPlayStatus", {Num(playHandle)});
    const auto it = Plays.find(playHandle);
    if (it == Plays.end() || status == nullptr)
        return false;
    *status = it->second.status;
    return true;
}

void RecordingSoundLibrary::SetPlaySeconds(MIDASmodulePlayHandle handle, double seconds) {
    Plays[handle].seconds = seconds;
}

// Not logged; false also when the module had songSeconds 0.
bool RecordingSoundLibrary::GetPlayTime(MIDASmodulePlayHandle playHandle, double* positionSeconds,
                                        double* songSeconds) {
    const auto it = Plays.find(playHandle);
    if (it == Plays.end() || it->second.songSeconds <= 0)
        return false;
    *positionSeconds = it->second.seconds;
    *songSeconds = it->second.songSeconds;
    return true;
}

int RecordingSoundLibrary::SeekToEntryAt(MIDASmodulePlayHandle playHandle, double seconds) {
    // Seconds are logged as whole milliseconds, truncated.
    Record("SeekToEntryAt", {Num(playHandle), Num(static_cast<long long>(seconds * 1000))});
    const auto it = Plays.find(playHandle);
    if (it == Plays.end())
        return -1;
    PlayRecord& play = it->second;
    // The negated comparison also rejects NaN, and a time at or past the song's end fails.
    if (play.songSeconds <= 0 || play.songLength == 0 ||
        !(seconds >= 0 && seconds < play.songSeconds))
        return -1;
    // Positions are equally long: songSeconds 120 over songLength 20 gives 6 s each, so 61.5 s
    // lands in entry 10, and the play is moved to 60 s, row 0.
    const double entrySeconds = play.songSeconds / play.songLength;
    const auto entry = static_cast<std::uint32_t>(seconds / entrySeconds);
    play.status.position = entry;
    play.status.row = 0;
    play.seconds = entry * entrySeconds;
    return static_cast<int>(entry);
}

void RecordingSoundLibrary::SetVersionStrings(std::string version, std::string output) {
    Version = std::move(version);
    OutputVersion = std::move(output);
}

std::string RecordingSoundLibrary::MIDASgetVersionString() {
    Record("MIDASgetVersionString");
    return Version;
}

std::string RecordingSoundLibrary::GetOutputVersionString() {
    return OutputVersion;
}

// A fixed list, not logged.
std::vector<std::string> RecordingSoundLibrary::GetSupportedExtensions() {
    return {"mod", "s3m", "xm", "it", "669"};
}

bool RecordingSoundLibrary::GetPatternText(MIDASmodule module, int pattern, int /*width*/,
                                           PatternText* text) {
    // Counted before any check, so failing requests count too.
    ++TextRequests;
    // Neither the pattern number's upper bound nor width is checked; every pattern of a loaded
    // module gets the same text.
    if (!Text || text == nullptr || !Modules.contains(module) || pattern < 0)
        return false;
    *text = *Text;
    return true;
}
