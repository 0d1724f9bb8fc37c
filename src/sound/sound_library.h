#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The contract between the player and the sound library that decodes and plays modules.
//
// The player engine reaches the sound library only through this interface. Its operations keep
// the names and the meaning of the library's original C interface: handles are 32-bit values and
// 0 always means failure; records are plain fixed-size structures; text in records is in the
// OEM code page (code page 437) and NUL-terminated.
//
// Thread rules: every operation is called from one thread at a time (the program calls them all
// from its user-interface thread). An implementation may play in a background thread of its own,
// but no operation waits for that thread, and no operation throws.

using MIDASmodule = std::uint32_t;
using MIDASmodulePlayHandle = std::uint32_t;

// Option numbers of MIDASsetOption.
constexpr int MIDAS_OPTION_MIXRATE = 1;
constexpr int MIDAS_OPTION_OUTPUTMODE = 2;
constexpr int MIDAS_OPTION_FILTERMODE = 10;

// Values of MIDAS_OPTION_OUTPUTMODE.
constexpr int MIDAS_MODE_8BIT_MONO = 5;
constexpr int MIDAS_MODE_8BIT_STEREO = 6;
constexpr int MIDAS_MODE_16BIT_MONO = 9;
constexpr int MIDAS_MODE_16BIT_STEREO = 10;

// Values of MIDAS_OPTION_FILTERMODE.
constexpr int MIDAS_FILTER_NONE = 0;
constexpr int MIDAS_FILTER_LESS = 1;
constexpr int MIDAS_FILTER_MORE = 2;

// What MIDASgetModuleInfo fills in: the title (NUL-terminated, OEM code page, at most 31 bytes),
// then the number of arrangement entries (song length), patterns, instruments and channels.
struct MIDASmoduleInfo {
    char songName[32];
    std::uint32_t songLength;
    std::uint32_t numPatterns;
    std::uint32_t numInstruments;
    std::uint32_t numChannels;
};
static_assert(sizeof(MIDASmoduleInfo) == 48);

// What MIDASgetPlayStatus fills in. songLoopCount turns non-zero once the song has played past
// its last arrangement entry (or jumped back to one it already played) and restarted.
struct MIDASplayStatus {
    std::uint32_t position;
    std::uint32_t pattern;
    std::uint32_t row;
    std::uint32_t syncInfo;
    std::uint32_t songLoopCount;
};
static_assert(sizeof(MIDASplayStatus) == 20);

// What MIDASgetInstrumentInfo fills in: the 64-byte record begins with the instrument's name
// (NUL-terminated, OEM code page, at most 31 bytes). The rest is zero.
struct MIDASinstrumentInfo {
    char instName[32];
    std::uint8_t reserved[32];
};
static_assert(sizeof(MIDASinstrumentInfo) == 64);

// The cells of one pattern as text (beyond the original interface): `rows` rows of `channels`
// cells, row by row, each cell exactly `cellWidth` characters (7-bit ASCII, padded with spaces).
struct PatternText {
    int rows = 0;
    int channels = 0;
    int cellWidth = 0;
    std::string cells;

    // The cell at `row` and `channel`; empty outside the pattern.
    std::string_view Cell(int row, int channel) const {
        if (row < 0 || row >= rows || channel < 0 || channel >= channels)
            return {};
        const auto at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) +
                         static_cast<std::size_t>(channel)) *
                        static_cast<std::size_t>(cellWidth);
        return std::string_view(cells).substr(at, static_cast<std::size_t>(cellWidth));
    }
};

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    // Prepare the library. Results are informative only.
    virtual bool MIDASstartup() = 0;
    virtual bool MIDASinit() = 0;
    // From now on playback runs in the background without calls from the program.
    virtual bool MIDASstartBackgroundPlay(int pollRate) = 0;
    // Stop every playback, free every module and shut the library down.
    virtual bool MIDASclose() = 0;

    // Set an output option (rate in Hz, output mode, filter mode). Options take effect at the
    // next MIDASresume (or, when nothing is open yet, when output first starts).
    virtual bool MIDASsetOption(int option, int value) = 0;
    // Halt and restart output. MIDASresume also comes without a MIDASsuspend before it.
    virtual bool MIDASsuspend() = 0;
    virtual bool MIDASresume() = 0;

    // Load the module file at the given path (bytes as the OS takes them). Returns 0 when the
    // file cannot be read or is no module. Several modules may be loaded at once.
    virtual MIDASmodule MIDASloadModule(const std::string& fileName) = 0;
    virtual bool MIDASgetModuleInfo(MIDASmodule module, MIDASmoduleInfo* info) = 0;
    virtual bool MIDASgetInstrumentInfo(MIDASmodule module, int instNum,
                                        MIDASinstrumentInfo* info) = 0;
    virtual bool MIDASfreeModule(MIDASmodule module) = 0;

    // Play the module from arrangement entry startPos; at the end of the song playback restarts
    // at restartPos and the loop count goes up by one. Returns 0 when playback cannot start.
    virtual MIDASmodulePlayHandle MIDASplayModuleSection(MIDASmodule module, unsigned startPos,
                                                         unsigned endPos, unsigned restartPos,
                                                         bool loopSong) = 0;
    virtual bool MIDASstopModule(MIDASmodulePlayHandle playHandle) = 0;
    virtual bool MIDASsetPosition(MIDASmodulePlayHandle playHandle, int newPosition) = 0;
    // Volume 0 (silent) to 64 (full).
    virtual bool MIDASsetMusicVolume(MIDASmodulePlayHandle playHandle, unsigned volume) = 0;
    virtual bool MIDASgetPlayStatus(MIDASmodulePlayHandle playHandle, MIDASplayStatus* status) = 0;

    // The library's version text, naming what does the work.
    virtual std::string MIDASgetVersionString() = 0;
    // The file name extensions of the module formats the library plays (beyond the original
    // interface): in lower case, without the dot, each once, e.g. "mod", "s3m", "xm", "it". A
    // file is offered to the library as a module when its name ends in a dot and one of them,
    // in any letter case. This default names the three formats every implementation plays.
    virtual std::vector<std::string> GetSupportedExtensions() { return {"mod", "s3m", "xm"}; }
    // The name and version of what puts the sound out, beyond the original interface, e.g.
    // "SDL 2.26.5"; empty when the library does not say (this default).
    virtual std::string GetOutputVersionString() { return {}; }

    // Timing of the current play, beyond the original interface, for the desktop's remote
    // controls: where the play is in the song and how long one pass through the song lasts from
    // its first arrangement entry, both in seconds. False when `playHandle` is not the current
    // play or the library cannot tell; this default cannot.
    virtual bool GetPlayTime(MIDASmodulePlayHandle playHandle, double* positionSeconds,
                             double* songSeconds) {
        (void)playHandle, (void)positionSeconds, (void)songSeconds;
        return false;
    }
    // Moves the current play to the start of the arrangement entry that plays at `seconds`
    // from the song's start (beyond the original interface). Returns that entry's index; -1 when
    // `playHandle` is not the current play, `seconds` lies outside the song, or the library
    // cannot seek by time (this default), and then nothing changes.
    virtual int SeekToEntryAt(MIDASmodulePlayHandle playHandle, double seconds) {
        (void)playHandle, (void)seconds;
        return -1;
    }
    // The cells of pattern `pattern` (from 0) of the loaded module `module`, each at most `width`
    // characters wide (0: the format's full cell), as a tracker shows them: note, instrument,
    // volume command and effect (beyond the original interface). False when there is no such
    // module or pattern, or the library cannot tell (this default).
    virtual bool GetPatternText(MIDASmodule module, int pattern, int width, PatternText* text) {
        (void)module, (void)pattern, (void)width, (void)text;
        return false;
    }
    // The play status of the sound that comes out of the loudspeaker at `when` (beyond the
    // original interface): a library that renders ahead of its output answers the position it had
    // rendered that sound from, not the one it renders now. False as MIDASgetPlayStatus is. This
    // default answers MIDASgetPlayStatus, as a library without latency would.
    virtual bool GetHeardStatus(MIDASmodulePlayHandle playHandle,
                                std::chrono::steady_clock::time_point when,
                                MIDASplayStatus* status) {
        (void)when;
        return MIDASgetPlayStatus(playHandle, status);
    }
    // The loudness of each channel of the current play as rendered last, 0 (silent) to 1 (full
    // scale), written to `levels` for at most `count` channels (beyond the original interface).
    // Returns how many it wrote: 0 when `playHandle` is not the current play or the library
    // cannot tell (this default).
    virtual int GetChannelLevels(MIDASmodulePlayHandle playHandle, float* levels, int count) {
        (void)playHandle, (void)levels, (void)count;
        return 0;
    }
    // The song name stored in the module file `fileName`, exactly as MIDASloadModule followed
    // by MIDASgetModuleInfo gives it (NUL-terminated, OEM code page), and whether the file
    // loads at all; nothing is kept loaded. This default does just that: load, info, free. An
    // implementation may read the name with less work, as long as both results stay the same.
    virtual bool ReadSongName(const std::string& fileName, char (&songName)[32]) {
        const MIDASmodule module = MIDASloadModule(fileName);
        if (module == 0)
            return false;
        MIDASmoduleInfo info{};
        MIDASgetModuleInfo(module, &info);
        std::copy(std::begin(info.songName), std::end(info.songName), std::begin(songName));
        MIDASfreeModule(module);
        return true;
    }
};
