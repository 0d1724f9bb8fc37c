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
    if (HasState(psLoaded))
        UnloadCurrent();
    SongSeconds = -1;
    if (Current != nullptr) {
        ModuleHandle = Library.MIDASloadModule(Current->GetPath());
        if (ModuleHandle != 0) {
            ChangeState(true, psLoaded);
            Library.MIDASgetModuleInfo(ModuleHandle, &ModuleInfo);
            Current->SetModuleName(
                OemToChar(std::string_view(ModuleInfo.songName, sizeof ModuleInfo.songName)));
        }
    }
    TitleChanged = true;
}

void lpMIDASPlayer::UnloadCurrent() {
    if (HasState(psLoaded)) {
        if (HasState(psPlaying))
            Stop();
        Library.MIDASfreeModule(ModuleHandle);
        ModuleHandle = 0;
    }
    ChangeState(false, psLoaded);
}

void lpMIDASPlayer::Play(int start) {
    if (HasState(psPlaying))
        return;
    if (!HasState(psLoaded))
        LoadCurrent();
    if (HasState(psLoaded)) {
        // The section runs to the last arrangement position and loops back to position 0.
        PlayHandle =
            Library.MIDASplayModuleSection(ModuleHandle, static_cast<unsigned>(start),
                                           static_cast<unsigned>(GetSongLength() - 1), 0, true);
        if (PlayHandle != 0)
            ChangeState(true, psPlaying);
        SetVolume(Volume);
        Poll();
    }
    if (HasState(psPaused))
        Resume();
}

void lpMIDASPlayer::Stop() {
    if (HasState(psPlaying))
        Library.MIDASstopModule(PlayHandle);
    if (HasState(psPaused))
        Resume();
    ChangeState(false, psPlaying);
}

void lpMIDASPlayer::Pause() {
    if (!HasState(psPaused) && HasState(psPlaying))
        Library.MIDASsuspend();
    ChangeState(true, psPaused);
}

void lpMIDASPlayer::Resume() {
    if (HasState(psPaused))
        Library.MIDASresume();
    ChangeState(false, psPaused);
}

void lpMIDASPlayer::PlayEntry(const lpDMM* entry) {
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
    if (HasState(psPlaying))
        Library.MIDASsetMusicVolume(PlayHandle, static_cast<unsigned>(volume));
}

void lpMIDASPlayer::SetPosition(int position) {
    if (position < 0)
        position = 0;
    if (position > GetSongLength() - 1)
        position = GetSongLength() - 1;
    if (HasState(psPlaying))
        Library.MIDASsetPosition(PlayHandle, position);
}

int lpMIDASPlayer::GetPosition() const {
    return OfCurrent(PlayStatus.position);
}

int lpMIDASPlayer::GetPattern() const {
    return OfCurrent(PlayStatus.pattern);
}

int lpMIDASPlayer::GetRow() const {
    return OfCurrent(PlayStatus.row);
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
    Library.MIDASgetInstrumentInfo(ModuleHandle, index, &info);
    return std::string(info.instName, ::strnlen(info.instName, sizeof info.instName));
}

void lpMIDASPlayer::Poll() {
    if (!HasState(psPlaying))
        return;
    MIDASplayStatus status{};
    // A status that never arrived must not count as the song's end: the next play would poll
    // the same stale loop count and advance again without end.
    if (!Library.MIDASgetPlayStatus(PlayHandle, &status))
        return;
    PlayStatus = status;
    double position = 0;
    double length = 0;
    if (Library.GetPlayTime(PlayHandle, &position, &length)) {
        PlaySeconds = position;
        SongSeconds = length;
    }
    if (PlayStatus.songLoopCount != 0) {
        Stop();
        Advance(AutoDirection, WrapMode);
    }
}

bool lpMIDASPlayer::SeekSeconds(double seconds) {
    if (!HasState(psPlaying) || Library.SeekToEntryAt(PlayHandle, seconds) < 0)
        return false;
    Poll();
    return true;
}

bool lpMIDASPlayer::TakeTitleChanged() {
    const bool changed = TitleChanged;
    TitleChanged = false;
    return changed;
}

void lpMIDASPlayer::ChangeState(bool on, PlayStateFlag bits) {
    if (on)
        State |= bits;
    else
        State &= ~bits;
}
