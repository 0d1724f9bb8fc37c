#pragma once

// Text in the player, and in every layer above it, comes in three encodings that are never
// mixed up:
//  - Code page 437 bytes: module titles and instrument names as module files store them. They
//    are converted to UTF-8 exactly once, with OemToChar, where they are taken over: a title
//    when it becomes an entry's module name, an instrument name where it is shown
//    (GetInstrumentName hands it over unconverted).
//  - UTF-8: every text meant for display, module names included. The windows read it as UTF-8
//    only to show it.
//  - Raw path bytes: paths exactly as the system or the playlist file gave them, in no
//    particular encoding. They are compared, stored and handed to the sound library as bytes and
//    never round-tripped through QString; the windows decode them only to show them
//    (QFile::decodeName) and encode paths chosen in Qt with QFile::encodeName.

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lp_dmm.h"
#include "engine/playlist.h"
#include "platform/atomic_file.h"
#include "sound/sound_library.h"

// Play state bits (GetState, HasState, ChangeState); combine them with |.
enum PlayStateFlag : int {
    psLoaded = 1,  // a module is loaded
    psPlaying = 2, // playback was started and not stopped
    psPaused = 4,  // the library's output is suspended
};
constexpr PlayStateFlag operator|(PlayStateFlag a, PlayStateFlag b) {
    return static_cast<PlayStateFlag>(static_cast<int>(a) | static_cast<int>(b));
}

// Directions of Advance: where the next title lies.
enum AdvanceDirection : int {
    adNext = 0,     // the entry after the current one; the first without one
    adPrevious = 1, // the entry before the current one; the last without one
    adRandom = 2,   // an entry drawn with the C runtime's rand()
    adSame = 3,     // the current entry again
};

// Wrap modes of Advance: what happens at the ends of the list.
enum AdvanceWrap : int {
    wmWrap = 0,      // past the last comes the first, before the first the last
    wmClampPlay = 1, // the index stops at the first or last entry and plays
    wmClampStop = 2, // as wmClampPlay, but nothing plays when the index stopped
};

// The index that stands for no entry (GetCurrentIndex): the largest 32-bit signed value.
inline constexpr int NoEntryIndex = std::numeric_limits<std::int32_t>::max();

// The name ReadList takes for "no name given: read the file that the list already names".
inline constexpr std::string_view NoFileSpec = "{nofilespec}";

// The player: the playlist, its playlist file, the control of the sound library and the choice
// of the next title.
//
// The playlist is an ordered list of entries, indexed from 0 in the order they were added; it
// owns them. No two entries have equal paths. At most one entry is the current entry, the one
// that is loaded, played and shown. Entry references handed out (EntryAt, Find..., GetCurrent,
// GetList) stay valid until that entry is removed or the list is cleared; the player itself
// never keeps a reference to an entry it destroyed. Where an operation takes an entry, it is
// only compared by address with the list's own entries, never followed: an entry that is not in
// the list (one removed meanwhile, or any other object) stands for none. Callers that outlive
// an entry hold its index or its path instead.
//
// The player's state falls into groups by how long it lives:
//  - For the player's whole life: the playlist and the playlist file's name, the volume, the
//    direction and wrap mode of the title sequencing, and whether the output is paused (set by
//    Pause, cleared by Resume, whatever plays meanwhile).
//  - The current entry: set only by the Play... operations and Advance, and cleared when its
//    entry is destroyed. It outlives the module loaded for it: after UnloadCurrent, or a failed
//    load, it is still current, and the next Play loads it again.
//  - The loaded module (psLoaded, its handle, the song's length in seconds): from a successful
//    load until UnloadCurrent, which every new load passes through first. Unloading returns it
//    to the state of nothing loaded.
//  - The module information (title, song length, patterns, instruments, channels): that of the
//    module loaded last with success. It is replaced by the next successful load only, so it
//    survives an unload and a failed load; callers look at psLoaded before they trust it.
//  - The play (psPlaying, its handle, the play status read last and the position in seconds):
//    from a Play that the library accepts until Stop, which every end of a play passes through
//    (a stop command, the end of the song, an unload, a new load). Stop, and the start of every
//    new play, return it to the state of nothing played, so nothing of a play is answered once
//    it has ended.
//  - The title-changed mark: set by every load attempt, cleared by TakeTitleChanged.
//
// The player reaches the sound library only through `SoundLibrary`, which must outlive it.
// Failures are results: nullptr entries, cleared state bits, 0 handles; nothing throws
// except on exhausted memory. Not thread-safe: every operation runs on one thread (the
// program's user-interface thread).
class lpMIDASPlayer {
public:
    using EntryList = Playlist::EntryList;

    // Seeds the C runtime's random generator with the current time and starts the library
    // (InitLibrary).
    explicit lpMIDASPlayer(SoundLibrary& library);
    // Unloads the current module (UnloadCurrent), closes the library (CloseLibrary), then
    // destroys the entries.
    ~lpMIDASPlayer();

    lpMIDASPlayer(const lpMIDASPlayer&) = delete;
    lpMIDASPlayer& operator=(const lpMIDASPlayer&) = delete;

    // The sound library the player drives (for output options).
    SoundLibrary& GetLibrary() const { return Library; }
    // Reads `entry`'s module name from its file through the player's sound library (see
    // lpDMM::ReadModuleName), so the windows never handle the library themselves.
    void ReadModuleName(lpDMM& entry) const { entry.ReadModuleName(Library); }
    // The library's version text (MIDASgetVersionString) and the name and version of its sound
    // output (GetOutputVersionString, empty when the library does not say), for display.
    std::string GetLibraryVersion() const { return Library.MIDASgetVersionString(); }
    std::string GetOutputVersion() const { return Library.GetOutputVersionString(); }
    // The file name extensions of the module formats the library plays (lower case, no dot;
    // SoundLibrary::GetSupportedExtensions), for file dialogs and for adding whole folders.
    std::vector<std::string> GetSupportedExtensions() const {
        return Library.GetSupportedExtensions();
    }

    // ---- The list and the current entry -------------------------------------------------------

    int GetCount() const { return List.GetCount(); }
    // The entry at `index`; nullptr when index < 0 or index >= GetCount().
    lpDMM* EntryAt(int index) const;
    // The index of `entry` among the list's own entries (by address); -1 when it is none of
    // them or nullptr. `entry` is never dereferenced.
    int IndexOf(const lpDMM* entry) const;
    // The first entry in list order whose path equals `path` byte for byte; nullptr when none.
    lpDMM* FindByPath(std::string_view path) const;
    // The first entry in list order whose module name equals `name` byte for byte; nullptr
    // when none.
    lpDMM* FindByName(std::string_view name) const;
    // Appends a new entry and returns it; returns nullptr and changes nothing (the present
    // entry keeps its name) when an entry with this path is in the list already. Constant
    // time on average.
    lpDMM* AddEntry(std::string_view path, std::string_view moduleName);
    // Removes and destroys `entry`; nothing when it is nullptr or not one of the list's entries.
    // When it is the current entry, that module is unloaded first (UnloadCurrent) and no entry is
    // current afterwards.
    void Remove(const lpDMM* entry);
    // Remove of EntryAt(index), FindByPath(path) or FindByName(name); nothing when the lookup
    // yields nullptr.
    void RemoveAt(int index);
    void RemoveByPath(std::string_view path);
    void RemoveByName(std::string_view name);
    // Destroys every entry; no entry is current afterwards. The sound library is not touched:
    // a caller that may have a module loaded calls UnloadCurrent first.
    void ClearList();
    // Read access to the entries in list order.
    const EntryList& GetList() const { return List.GetEntries(); }

    // The current entry, or nullptr.
    lpDMM* GetCurrent() const { return Current; }
    // The current entry's module name or path; empty when no entry is current.
    std::string GetCurrentName() const;
    std::string GetCurrentPath() const;
    // IndexOf(GetCurrent()); NoEntryIndex when no entry is current.
    int GetCurrentIndex() const;

    // ---- The engine -----------------------------------------------------------------------------

    // When a module is loaded: stops playback (Stop) and frees the module. Nothing is loaded
    // afterwards (psLoaded is clear, the song's length in seconds unknown); the current entry
    // and the module information stay.
    void UnloadCurrent();
    // Starts playback of the current entry at arrangement position `start`, looping from the
    // last position back to 0: does nothing while playing; loads the current entry first when
    // nothing is loaded; sets psPlaying when the library starts playing; then applies the volume
    // and polls. Resumes the output when it was paused.
    void Play(int start);
    // Stops playback (a paused output is resumed) and forgets the play: psPlaying is clear and
    // the play status answers 0 until the next play reads one. The module stays loaded.
    void Stop();
    // Suspend and resume the library's output, around changes of the output options. Pause
    // sets psPaused in every case (and suspends only while playing); Resume calls the library
    // only when psPaused is set.
    void Pause();
    void Resume();
    // Makes `entry` current (nullptr for none), loads it (LoadCurrent) and plays it from
    // position 0; an entry that was playing restarts.
    void PlayEntry(const lpDMM* entry);
    // PlayEntry of EntryAt(index), FindByPath(path) or FindByName(name); nullptr when the
    // lookup fails.
    void PlayAt(int index);
    void PlayByPath(std::string_view path);
    void PlayByName(std::string_view name);
    // Stores the volume (0 to 64, not clamped); applied at once while playing, else at the
    // next Play.
    void SetVolume(int volume);
    // Jumps to arrangement position `position`, kept within 0 to GetSongLength() - 1; only
    // while playing (nothing is sent or stored otherwise).
    void SetPosition(int position);

    // Arrangement position, pattern and row of the play status that the running play read last;
    // 0 when no entry is current, and 0 after Stop or a new load until a play reads a status.
    int GetPosition() const;
    int GetPattern() const;
    int GetRow() const;
    // Song length (number of arrangement positions), patterns, instruments and channels of
    // the module loaded last with success; 0 when no entry is current. Meaningful only while
    // psLoaded is set.
    int GetSongLength() const;
    int GetNumPatterns() const;
    int GetNumInstruments() const;
    int GetNumChannels() const;
    // The name of instrument `index` (from 0) of the loaded module, in code page 437 as the
    // library gives it; empty when no entry is current (the library is not asked then).
    std::string GetInstrumentName(int index);

    // The play's position in the song and the song's length from its first arrangement entry,
    // in seconds, as the sound library told them at the last Play, Poll or SeekSeconds. The
    // position is 0 while not playing; the length stays known until the module is unloaded or
    // another title is loaded, and is negative while unknown (the title has not played yet, or
    // the library cannot tell).
    double GetPlaySeconds() const { return HasState(psPlaying) ? Playback.Seconds : 0; }
    double GetSongSeconds() const { return Module.SongSeconds; }
    // While playing: moves to the start of the arrangement entry that holds `seconds` and reads
    // the play status again. Returns whether it moved; nothing changes otherwise.
    bool SeekSeconds(double seconds);

    // While playing: reads the play status; when the song has played past its end (the
    // library's loop count is not 0), stops and moves on by Advance(GetAutoDirection(),
    // GetWrapMode()). A status the library fails to deliver is ignored.
    void Poll();
    // True when a title was (or failed to be) loaded since the last call; clears the flag.
    bool TakeTitleChanged();
    // True when every bit of `bits` is set in the state.
    bool HasState(PlayStateFlag bits) const { return (GetState() & bits) == bits; }
    // Sets (`on`) or clears the given bits of the state. Only the bits change: nothing is
    // loaded, played or forgotten.
    void ChangeState(bool on, PlayStateFlag bits);
    // The state bits: psLoaded from the loaded module, psPlaying from the play, psPaused from
    // the output.
    int GetState() const;

    // ---- What the pattern view shows ------------------------------------------------------------

    // Pattern `pattern` of the loaded module as text, each cell at most `width` characters wide
    // (0: the format's full cell; see SoundLibrary::GetPatternText). Each pattern is asked of the
    // library once per loaded module and width, then kept until the module is unloaded; the
    // pointer stays valid until then or until another width is asked. nullptr while nothing is
    // loaded or when the library cannot tell.
    const PatternText* GetPatternText(int pattern, int width);
    // Counts the modules loaded with success: a new value means a new title (or the same one
    // loaded again).
    std::uint32_t GetLoadSerial() const { return LoadSerial; }
    // While playing: the play status of the sound heard at `when` (SoundLibrary::GetHeardStatus),
    // without the song's end and the title sequencing that Poll handles. False otherwise.
    bool GetHeardStatus(std::chrono::steady_clock::time_point when, MIDASplayStatus* status) const;
    // While playing: the loudness of each channel, 0 to 1, for at most `count` channels; returns
    // how many were written (0 when not playing or when the library cannot tell).
    int GetChannelLevels(float* levels, int count) const;

    // ---- Title sequencing -----------------------------------------------------------------------

    // Moves the current entry by `direction` (adNext, adPrevious, adRandom, adSame), corrects an
    // index beyond either end by `wrapMode` (wmWrap, wmClampPlay, wmClampStop), loads the new
    // current entry when it is another entry than before, and plays it from position 0 unless
    // wmClampStop had to correct the index. An empty list only leaves no entry current; nothing
    // is loaded, unloaded or played then.
    void Advance(AdvanceDirection direction, AdvanceWrap wrapMode);
    void SetAutoDirection(AdvanceDirection direction) { AutoDirection = direction; }
    AdvanceDirection GetAutoDirection() const { return AutoDirection; }
    void SetWrapMode(AdvanceWrap wrapMode) { WrapMode = wrapMode; }
    AdvanceWrap GetWrapMode() const { return WrapMode; }

    // ---- The playlist file ----------------------------------------------------------------------

    void SetListFile(const std::string& name) { ListFile = name; }
    std::string GetListFile() const { return ListFile; }
    // Makes `name` the playlist file's name (unless it is NoFileSpec), then appends the entries
    // of that file to the list, skipping paths that are present. Only a playlist file by the
    // rule of engine/playlist_file.h is read; any other file adds nothing at all, and the result
    // says why it is none (as WhyNotAPlaylistFile does). The name is taken over in every case.
    // Nothing is returned when the file was read, is empty or does not exist.
    std::optional<std::string> ReadList(const std::string& name);
    // Writes every entry, in list order, as one line to the playlist file: apostrophe, path,
    // apostrophe comma apostrophe, module name, apostrophe, CR CR LF. The file is replaced
    // atomically: on failure the old file is unchanged, no temporary file is left behind and
    // the result says why. A new file gets mode 0644 minus the umask; a replaced one keeps its
    // mode.
    FileWriteResult WriteList();

private:
    // The module loaded for the current entry. Reset by UnloadCurrent, and so before every load.
    struct LoadedModule {
        bool Loaded = false; // psLoaded
        MIDASmodule Handle = 0;
        // The song's length from its first arrangement entry; negative while unknown.
        double SongSeconds = -1;
        // The patterns as text, by pattern number, at the width PatternWidth; filled as asked.
        std::vector<std::optional<PatternText>> Patterns;
        int PatternWidth = 0;

        void Reset() { *this = {}; }
    };

    // The play started last. Reset by Stop and at the start of every play.
    struct PlayState {
        bool Playing = false; // psPlaying
        MIDASmodulePlayHandle Handle = 0;
        MIDASplayStatus Status{};
        // The position in the song.
        double Seconds = 0;

        void Reset() { *this = {}; }
    };

    // MIDASstartup, MIDASinit, MIDASstartBackgroundPlay(50).
    void InitLibrary();
    // MIDASclose.
    void CloseLibrary();
    // Unloads the loaded module (UnloadCurrent), then loads the current entry's module file
    // (when an entry is current). On success psLoaded is set, the module information is read and
    // the entry takes the module's title as its name. On failure psLoaded stays clear and the
    // module information keeps the values of the module loaded before. Either way the title
    // counts as changed (TakeTitleChanged).
    void LoadCurrent();

    // `value` of the current entry's module as an int; 0 when no entry is current.
    int OfCurrent(std::uint32_t value) const {
        return Current == nullptr ? 0 : static_cast<int>(value);
    }

    SoundLibrary& Library;
    Playlist List;
    std::string ListFile;
    int Volume = 0;
    AdvanceDirection AutoDirection = adNext;
    AdvanceWrap WrapMode = wmClampPlay;
    bool Paused = false; // psPaused

    lpDMM* Current = nullptr;
    LoadedModule Module;
    // Of the module loaded last with success; see the class comment.
    MIDASmoduleInfo ModuleInfo{};
    PlayState Playback;
    bool TitleChanged = false;
    std::uint32_t LoadSerial = 0;
};
