#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound/audio_output.h"
#include "sound/module_play.h"
#include "sound/pattern_texts.h"
#include "sound/position_history.h"
#include "sound/render_path.h"
#include "sound/sound_library.h"

// Module files larger than this are refused without being read: the largest real modules hold
// tens of megabytes.
inline constexpr std::size_t kMaxModuleFileBytes = 128u * 1024 * 1024;

// The sound library on libopenmpt (decoding and mixing) and the program's sound output library
// (SystemOutput: PulseAudio or SDL2, loaded at the first play; see output_library.h).
//
// Loading reads the whole file into memory (only regular files of at most kMaxModuleFileBytes;
// anything else cannot be loaded), keeps its bytes and takes the module's numbers,
// title and instrument names at once (the raw header bytes of .mod, .s3m and .xm files; for the
// other formats libopenmpt's text mapped to code page 437, '?' for what has no character there).
// Playing builds a module instance of its own from the kept bytes, so freeing the loaded module
// never disturbs playback. One play runs at a time: a new play ends the one before, whose handle
// is then no longer valid. At the song's end the play restarts at its restart position and
// counts a loop; a song that renders nothing at all stops and plays silence.
//
// The sound device opens at the first play, or at a MIDASresume while something plays (never in
// MIDASinit), in exactly the format the options ask for, as SystemOutput chooses it: a stream on
// the user's PulseAudio server, else SDL's driver, else SDL's "dummy" driver, which consumes sound
// in real time (said once on stderr). A play started after the server went away connects again.
//
// The play itself is a ModulePlay: the audio callback renders it buffer by buffer and publishes
// where it stands. A play whose rendering fails (libopenmpt or the standard library throws) ends
// as a song that cannot go on does: the device then plays silence and the program goes on.
//
// Threads: the operations may be called from any thread; they serialise on a mutex of their own
// and none throws. The output's thread (SDL's audio thread or libpulse's mainloop thread, the
// latter with the mainloop lock held) renders the play, one buffer at a time under the audio
// mutex; MIDASgetPlayStatus, GetHeardStatus and GetChannelLevels read what it last published
// (atomics and a lock-free history of positions) and never wait for it, while the operations that
// change the play wait at most for the buffer being rendered. Lock order: the operations' mutex,
// then libpulse's mainloop lock, then the audio mutex. The audio mutex is never held while the
// device is opened, closed or paused, a file is loaded or a module is destroyed. The pattern texts
// come from a module instance of their own, built from the loaded file's bytes under the
// operations' mutex alone, never from the play that the output's thread renders.
class OpenMptSoundLibrary final : public SoundLibrary {
public:
    OpenMptSoundLibrary();
    // For tests: every play runs `renderHook` on the audio thread before each buffer it renders,
    // so that a test can make a render fail. The hook must be safe to call from that thread.
    explicit OpenMptSoundLibrary(ModulePlay::RenderHook renderHook);
    // Closes the library when MIDASclose was not called.
    ~OpenMptSoundLibrary() override;
    OpenMptSoundLibrary(const OpenMptSoundLibrary&) = delete;
    OpenMptSoundLibrary& operator=(const OpenMptSoundLibrary&) = delete;

    bool MIDASstartup() override;
    bool MIDASinit() override;
    bool MIDASstartBackgroundPlay(int pollRate) override;
    bool MIDASclose() override;

    // MIDAS_OPTION_MIXRATE takes 8000 to 44100 Hz, MIDAS_OPTION_OUTPUTMODE the four
    // MIDAS_MODE_* values, MIDAS_OPTION_FILTERMODE the three MIDAS_FILTER_* values; anything else
    // is refused with false and changes nothing. Defaults: 44100 Hz, 16-bit stereo, no filter.
    bool MIDASsetOption(int option, int value) override;
    // Pauses the device; playback holds where it is.
    bool MIDASsuspend() override;
    // Applies the options (reopening the device when rate, bits or channels changed, opening it
    // when it is not open yet and something plays) and lets playback go on. With nothing playing
    // and no device open it only keeps the options: the device then opens at the next play, so a
    // program that sets its options at start-up touches no sound device until it plays. False
    // when no device could be opened.
    bool MIDASresume() override;

    MIDASmodule MIDASloadModule(const std::string& fileName) override;
    bool MIDASgetModuleInfo(MIDASmodule module, MIDASmoduleInfo* info) override;
    // instNum counts from 0 up to the module's instrument count - 1.
    bool MIDASgetInstrumentInfo(MIDASmodule module, int instNum,
                                MIDASinstrumentInfo* info) override;
    bool MIDASfreeModule(MIDASmodule module) override;

    // Plays from arrangement entry startPos to the song's end; endPos is not used. At the end the
    // loop count goes up and play restarts at restartPos (0 when that is past the song), or stops
    // when loopSong is false. Plays at the music volume set last; before the first
    // MIDASsetMusicVolume it plays at full volume, but holds its first buffer (silence) when the
    // volume has not come by then, so a caller that sets the volume right after the play starts
    // is never heard louder. Opens the device unless output is
    // suspended. Returns 0 for an unknown module, a startPos past the song's end, or when no
    // device could be opened.
    MIDASmodulePlayHandle MIDASplayModuleSection(MIDASmodule module, unsigned startPos,
                                                 unsigned endPos, unsigned restartPos,
                                                 bool loopSong) override;
    bool MIDASstopModule(MIDASmodulePlayHandle playHandle) override;
    // Refuses positions outside the song.
    bool MIDASsetPosition(MIDASmodulePlayHandle playHandle, int newPosition) override;
    // Volumes above 64 play as 64. The volume is also kept for the plays that follow.
    bool MIDASsetMusicVolume(MIDASmodulePlayHandle playHandle, unsigned volume) override;
    bool MIDASgetPlayStatus(MIDASmodulePlayHandle playHandle, MIDASplayStatus* status) override;
    // The position as last published by the audio thread (never waits for it) and libopenmpt's
    // duration of the song, measured when the play was built.
    bool GetPlayTime(MIDASmodulePlayHandle playHandle, double* positionSeconds,
                     double* songSeconds) override;
    // Finds the entry with libopenmpt's own seek by time, then starts it from its first row.
    int SeekToEntryAt(MIDASmodulePlayHandle playHandle, double seconds) override;

    // Formats the pattern from a module instance of the loaded module's own (built at the first
    // request for that module, without its samples, and kept until the module is freed).
    bool GetPatternText(MIDASmodule module, int pattern, int width, PatternText* text) override;
    // Every buffer the audio thread renders is stamped with the moment its end will be heard:
    // the moment of rendering plus the buffer's length plus the output's latency. A start, a
    // jump or a seek counts as heard at once. Before the first stamp the published status is
    // answered.
    bool GetHeardStatus(MIDASmodulePlayHandle playHandle,
                        std::chrono::steady_clock::time_point when,
                        MIDASplayStatus* status) override;
    // libopenmpt's channel VU meters, read after each buffer rendered; up to kMaxLevelChannels.
    int GetChannelLevels(MIDASmodulePlayHandle playHandle, float* levels, int count) override;
    static constexpr int kMaxLevelChannels = 256;

    // The time from the moment the audio callback hands a buffer over to the moment its first
    // frame is heard. By default (nothing set) that is the length of one device buffer, as SDL
    // gives it to the callback; tests set their own. Safe to call from any thread.
    void SetOutputLatency(std::optional<std::chrono::nanoseconds> latency);

    // "1.1 (libopenmpt <version>)" with the version of the libopenmpt in use: short enough for
    // the one line the Options sheet gives it.
    std::string MIDASgetVersionString() override;
    // "SDL <version>, PulseAudio <version>" of the libraries the output uses (loads them).
    std::string GetOutputVersionString() override;
    // libopenmpt's own list of the extensions it plays (openmpt::get_supported_extensions), in
    // lower case without a dot, each once; the classic three when libopenmpt cannot say. Does not
    // wait for the other operations.
    std::vector<std::string> GetSupportedExtensions() override;

    // Reads the name without the pattern data: libopenmpt decides whether the file loads the
    // same way, and the name comes from the same header bytes as in MIDASloadModule. Does not
    // wait for the other operations.
    bool ReadSongName(const std::string& fileName, char (&songName)[32]) override;

private:
    struct LoadedModule;
    struct Play;

    static void AudioCallback(void* self, std::uint8_t* stream, int length);
    void FillAudio(std::uint8_t* stream, int length);
    // Publishes the play's position and loop count for MIDASgetPlayStatus, and records it in the
    // history of positions as heard from `heardFrom` (steady-clock nanoseconds; now when not
    // given). Audio mutex held.
    void PublishStatus(const ModulePlay& song, std::optional<std::int64_t> heardFrom = {});
    // Publishes the channel levels of the play's last buffer. Audio mutex held.
    void PublishLevels(const ModulePlay& song);
    // Gives the installed play the output format. Audio mutex held.
    void ApplyOutput();

    // The following run with the operations' mutex held and the audio mutex free.
    bool ResumeLocked();
    bool OpenDevice();
    bool DeviceOpen() const;
    void PauseDevice(bool paused);
    void CloseDevice();
    void InstallPlay(std::unique_ptr<Play> play);
    void CloseLocked();

    const ModulePlay::RenderHook RenderHook; // set at construction only

    std::mutex Api;
    std::mutex Audio;

    // Guarded by Api.
    std::unordered_map<MIDASmodule, std::shared_ptr<const LoadedModule>> Modules;
    MIDASmodule NextModule = 1;
    MIDASmodulePlayHandle NextPlay = 1;
    MIDASmodulePlayHandle CurrentPlay = 0;
    OutputFormat Requested;
    std::unique_ptr<AudioOutput> Sink; // the sound device, made at the first play (SystemOutput)
    bool Suspended = false;
    std::optional<int> MusicVolume; // the volume set last; none before the first one
    // The formatting instances of the loaded modules, made at their first GetPatternText.
    std::unordered_map<MIDASmodule, std::unique_ptr<PatternTexts>> Texts;
    double SongSeconds = 0; // the current play's song length
    std::uint64_t Closings = 0;

    // Guarded by Audio.
    std::unique_ptr<Play> Playing;
    std::optional<OutputFormat> Output; // the format and filter of the device opened last

    // Written by whoever holds Audio (Position first), read by MIDASgetPlayStatus without it
    // (Loops first). Position holds order, pattern and row packed into one value so that they
    // are always read together.
    std::atomic<std::uint64_t> Position{0};
    std::atomic<std::uint32_t> Loops{0};
    std::atomic<double> Seconds{0}; // the play's position in seconds, published with Position
    // Written with Position, read by GetHeardStatus without any lock.
    PositionHistory Heard;
    // Written by whoever holds Audio, read by GetChannelLevels without it (Channels last written,
    // first read).
    std::array<std::atomic<float>, kMaxLevelChannels> Levels{};
    std::atomic<int> LevelChannels{0};
    std::atomic<std::int64_t> LatencyNanoseconds{-1}; // negative: one device buffer
};
