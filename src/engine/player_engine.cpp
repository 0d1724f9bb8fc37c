/*
 * Drives the sound library for one player: startup and shutdown, loading the current playlist
 * entry as a module, playing, stopping, pausing, volume, seeking and status reads. Module holds
 * the loaded module's handle and its cached data, and Playback holds the running song's handle and
 * last status. Each is reset when its resource goes. Poll is meant to be called again and again:
 * it refreshes the status, and when a song loops it stops it and advances by the stored direction
 * and wrap mode.
 */
#include "engine/lp_midas_player.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/code_page.h"

namespace {

// How often the library services playback in the background, in calls per second.
constexpr int BackgroundPollRate = 50;

} // namespace

lpMIDASPlayer::lpMIDASPlayer(SoundLibrary& library) : Library(library) {
    // Seeds std::rand, which Advance uses for shuffle.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InitLibrary();
}

lpMIDASPlayer::~lpMIDASPlayer() {
    UnloadCurrent();
    CloseLibrary();
}

void lpMIDASPlayer::InitLibrary() {
    Library.MIDASstartup();
    Library.MIDASinit();
    Library.MIDASstartBackgroundPlay(BackgroundPollRate);
}

void lpMIDASPlayer::CloseLibrary() {
    Library.MIDASclose();
}

void lpMIDASPlayer::LoadCurrent() {
    // Any earlier module is freed first, so at most one is held. If Current is null or the load
    // fails, nothing stays loaded, but TitleChanged is still raised.
    UnloadCurrent();
    if (Current != nullptr) {
        Module.Handle = Library.MIDASloadModule(Current->GetPath());
        if (Module.Handle != 0) {
            Module.Loaded = true;
            ++LoadSerial;
            Library.MIDASgetModuleInfo(Module.Handle, &ModuleInfo);
            // The whole fixed-size songName array is passed, not a terminated string, and it is
            // converted from the OEM code page.
            Current->SetModuleName(
                OemToChar(std::string_view(ModuleInfo.songName, sizeof ModuleInfo.songName)));
        }
    }
    TitleChanged = true;
}

void lpMIDASPlayer::UnloadCurrent() {
    if (Module.Loaded) {
        // Playback is stopped before its module is freed.
        if (Playback.Playing)
            Stop();
        Library.MIDASfreeModule(Module.Handle);
    }
    Module.Reset();
}

void lpMIDASPlayer::Play(int start) {
    // A running song ignores Play, so moving it to another start needs Stop first.
    if (Playback.Playing)
        return;
    Playback.Reset();
    if (!Module.Loaded)
        LoadCurrent();
    // If loading failed, nothing plays, but a pending pause is still lifted below.
    if (Module.Loaded) {
        // The section runs to the last arrangement position and loops back to position 0.
        Playback.Handle =
            Library.MIDASplayModuleSection(Module.Handle, static_cast<unsigned>(start),
                                           static_cast<unsigned>(GetSongLength() - 1), 0, true);
        Playback.Playing = Playback.Handle != 0;
        // The stored volume is applied to the new playback handle, and Poll fills the status at
        // once.
        SetVolume(Volume);
        Poll();
    }
    if (Paused)
        Resume();
}

void lpMIDASPlayer::Stop() {
    if (Playback.Playing)
        Library.MIDASstopModule(Playback.Handle);
    // Stop also lifts a pause, so the next Play starts unpaused.
    if (Paused)
        Resume();
    Playback.Reset();
}

void lpMIDASPlayer::Pause() {
    if (!Paused && Playback.Playing)
        Library.MIDASsuspend();
    // Paused is recorded even when nothing plays, and a following Play then calls Resume.
    Paused = true;
}

void lpMIDASPlayer::Resume() {
    if (Paused)
        Library.MIDASresume();
    Paused = false;
}

void lpMIDASPlayer::PlayEntry(const lpDMM* entry) {
    // The pointer is looked up in the list again, so one not in it makes Current null. Passing the
    // current entry reloads it and restarts it at position 0.
    Current = EntryAt(IndexOf(entry));
    LoadCurrent();
    Play(0);
}

void lpMIDASPlayer::PlayAt(int index) {
    PlayEntry(EntryAt(index));
}

void lpMIDASPlayer::PlayByPath(std::string_view path) {
    PlayEntry(FindByPath(path));
}

void lpMIDASPlayer::PlayByName(std::string_view name) {
    PlayEntry(FindByName(name));
}

void lpMIDASPlayer::SetVolume(int volume) {
    Volume = volume;
    // The volume is kept even when nothing plays; the next Play applies it.
    if (Playback.Playing)
        Library.MIDASsetMusicVolume(Playback.Handle, static_cast<unsigned>(volume));
}

void lpMIDASPlayer::SetPosition(int position) {
    // With 12 positions, -3 becomes 0 and 20 becomes 11.
    if (position < 0)
        position = 0;
    if (position > GetSongLength() - 1)
        position = GetSongLength() - 1;
    if (Playback.Playing)
        Library.MIDASsetPosition(Playback.Handle, position);
}

int lpMIDASPlayer::GetPosition() const {
    return OfCurrent(Playback.Status.position);
}

int lpMIDASPlayer::GetPattern() const {
    return OfCurrent(Playback.Status.pattern);
}

int lpMIDASPlayer::GetRow() const {
    return OfCurrent(Playback.Status.row);
}

int lpMIDASPlayer::GetSongLength() const {
    return OfCurrent(ModuleInfo.songLength);
}

int lpMIDASPlayer::GetNumPatterns() const {
    return OfCurrent(ModuleInfo.numPatterns);
}

int lpMIDASPlayer::GetNumInstruments() const {
    return OfCurrent(ModuleInfo.numInstruments);
}

int lpMIDASPlayer::GetNumChannels() const {
    return OfCurrent(ModuleInfo.numChannels);
}

std::string lpMIDASPlayer::GetInstrumentName(int index) {
    if (Current == nullptr)
        return {};
    MIDASinstrumentInfo info{};
    Library.MIDASgetInstrumentInfo(Module.Handle, index, &info);
    // The name ends at its first null or at the array's width, whichever comes first.
    return std::string(info.instName, ::strnlen(info.instName, sizeof info.instName));
}

void lpMIDASPlayer::Poll() {
    if (!Playback.Playing)
        return;
    MIDASplayStatus status{};
    // A status that never arrived must not count as the song's end: the next play would poll
    // the same stale loop count and advance again without end.
    if (!Library.MIDASgetPlayStatus(Playback.Handle, &status))
        return;
    Playback.Status = status;
    double position = 0;
    double length = 0;
    // When no play time is available, the earlier seconds values remain.
    if (Library.GetPlayTime(Playback.Handle, &position, &length)) {
        Playback.Seconds = position;
        Module.SongSeconds = length;
    }
    // A non-zero loop count means the section passed its end. Stop clears Playback before Advance
    // picks and plays the next title.
    if (Playback.Status.songLoopCount != 0) {
        Stop();
        Advance(AutoDirection, WrapMode);
    }
}

bool lpMIDASPlayer::SeekSeconds(double seconds) {
    // A negative result from the library means the seek failed. On success the status is refreshed
    // at once.
    if (!Playback.Playing || Library.SeekToEntryAt(Playback.Handle, seconds) < 0)
        return false;
    Poll();
    return true;
}

bool lpMIDASPlayer::TakeTitleChanged() {
    const bool changed = TitleChanged;
    // Reading the flag clears it, so each title change is reported once.
    TitleChanged = false;
    return changed;
}

void lpMIDASPlayer::ChangeState(bool on, PlayStateFlag bits) {
    // Only the player's own flags change here; no library call is made.
    if ((bits & psLoaded) != 0)
        Module.Loaded = on;
    if ((bits & psPlaying) != 0)
        Playback.Playing = on;
    if ((bits & psPaused) != 0)
        Paused = on;
}

int lpMIDASPlayer::GetState() const {
    // A module that is loaded and paused but not playing gives psLoaded | psPaused.
    return (Module.Loaded ? psLoaded : 0) | (Playback.Playing ? psPlaying : 0) |
           (Paused ? psPaused : 0);
}
