/*
 * Puts the MIDAS-style sound API on libopenmpt. Loading reads a file once and keeps its bytes,
 * counts, title and instrument names in Modules under a fresh handle; each play builds its own
 * ModulePlay from those bytes with no lock held, and InstallPlay swaps it in under the audio
 * mutex. The output device calls AudioCallback, and FillAudio renders one buffer under Audio, then
 * publishes position, loops, seconds and channel levels into atomics and the heard-position
 * history, which the status queries read without waiting. Operations take Api before Audio, and
 * Closings lets a play built during a close be dropped.
 */
#include "sound/openmpt_sound_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>

#include <libopenmpt/libopenmpt.hpp>

#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "sound/guarded.h"
#include "sound/module_header.h"
#include "sound/output_library.h"

// Shared and const so that a play start can copy the pointer under Api and then build from the
// bytes after releasing it, even if the module is freed in the meantime.
struct OpenMptSoundLibrary::LoadedModule {
    std::string bytes;
    MIDASmoduleInfo info{};
    std::vector<std::string> names; // raw code page 437, one for each instrument
};

// Handle is 0 until MIDASplayModuleSection gives the play its handle under Api, just before
// InstallPlay.
struct OpenMptSoundLibrary::Play {
    explicit Play(const std::string& bytes) : Song(bytes) {}

    MIDASmodulePlayHandle Handle = 0;
    double SongSeconds = 0;
    ModulePlay Song;
    int Volume = 64;
    // Whether the caller has set a volume that this play may use. Until then the play holds its
    // first buffer (silence, the song not moving on), so it is never heard louder than asked.
    bool VolumeKnown = false;
    // Set by FillAudio on the first buffer it skips while the volume is unknown, so the hold lasts
    // one buffer; after that the play renders at Volume (64 by default) even if no volume has
    // come.
    bool Held = false;
};

namespace {

// libopenmpt reports counts as signed values; anything below 1 becomes 0, so -1 gives 0.
std::uint32_t NonNegative(std::int32_t value) {
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// Order and pattern take 24 bits each, the row 16: more than any format holds.
std::uint64_t PackPosition(std::uint32_t order, std::uint32_t pattern, std::uint32_t row) {
    // Bits 40 to 63 hold the order, 16 to 39 the pattern and 0 to 15 the row, each masked to its
    // width. For example, order 3, pattern 7 and row 12 pack to (3 << 40) | (7 << 16) | 12.
    return (std::uint64_t{order & 0xFFFFFF} << 40) | (std::uint64_t{pattern & 0xFFFFFF} << 16) |
           (row & 0xFFFF);
}

// Nanoseconds on the steady clock: the unit in which stamps go into the history of heard
// positions.
std::int64_t SteadyNanoseconds(std::chrono::steady_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
}

// Reverses PackPosition into the MIDAS status; syncInfo is always 0.
void UnpackStatus(std::uint64_t position, std::uint32_t loops, MIDASplayStatus* status) {
    status->songLoopCount = loops;
    status->position = static_cast<std::uint32_t>(position >> 40);
    status->pattern = static_cast<std::uint32_t>((position >> 16) & 0xFFFFFF);
    status->row = static_cast<std::uint32_t>(position & 0xFFFF);
    status->syncInfo = 0;
}

// Zero-fills the field, then copies at most 31 bytes, so the field always ends in a NUL and longer
// names are cut.
void CopyName(const std::string& text, char (&field)[32]) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

// Raw title and names from the file's own header where we know its layout.
std::optional<ModuleHeaderText> ReadHeaderText(const openmpt::module& module,
                                               const std::string& text) {
    // When libopenmpt reports a container, the file's bytes are not read as a bare module header,
    // and the caller falls back to libopenmpt's own text.
    if (!module.get_metadata("container").empty())
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    const std::string type = module.get_metadata("type");
    if (type == "mod")
        return ReadModHeaderText(bytes, module.get_num_samples());
    if (type == "s3m")
        return ReadS3mHeaderText(bytes);
    if (type == "xm")
        return ReadXmHeaderText(bytes);
    return std::nullopt;
}

} // namespace

OpenMptSoundLibrary::OpenMptSoundLibrary() = default;

OpenMptSoundLibrary::OpenMptSoundLibrary(ModulePlay::RenderHook renderHook)
    : RenderHook(std::move(renderHook)) {}

// Holds Api so that no operation runs during teardown; CloseLocked ends the play and closes the
// device.
OpenMptSoundLibrary::~OpenMptSoundLibrary() {
    std::lock_guard api(Api);
    CloseLocked();
}

// The device opens lazily at the first play or resume, so there is nothing to start here.
bool OpenMptSoundLibrary::MIDASstartup() {
    return true;
}

bool OpenMptSoundLibrary::MIDASinit() {
    return true;
}

bool OpenMptSoundLibrary::MIDASstartBackgroundPlay(int /*pollRate*/) {
    return true;
}

bool OpenMptSoundLibrary::MIDASclose() {
    std::lock_guard api(Api);
    CloseLocked();
    return true;
}

// Order matters here. The play is removed first, so the callback finds nothing to render. Modules
// and texts are freed next. CloseDevice then waits for a running callback. Resetting Sink means
// the next play makes a new output. The Closings bump makes a play built during this close give
// up.
void OpenMptSoundLibrary::CloseLocked() {
    InstallPlay(nullptr);
    Modules.clear();
    Texts.clear();
    CloseDevice();
    Sink.reset();
    Suspended = false;
    ++Closings;
}

// Only Requested changes; the device picks up the options at its next OpenDevice or at
// MIDASresume.
bool OpenMptSoundLibrary::MIDASsetOption(int option, int value) {
    std::lock_guard api(Api);
    switch (option) {
    case MIDAS_OPTION_MIXRATE:
        // For example, 48000 is refused and the previous rate stays.
        if (value < 8000 || value > 44100)
            return false;
        Requested.rate = value;
        return true;
    case MIDAS_OPTION_OUTPUTMODE:
        switch (value) {
        case MIDAS_MODE_8BIT_MONO:
            Requested.eightBit = true;
            Requested.channels = 1;
            return true;
        case MIDAS_MODE_8BIT_STEREO:
            Requested.eightBit = true;
            Requested.channels = 2;
            return true;
        case MIDAS_MODE_16BIT_MONO:
            Requested.eightBit = false;
            Requested.channels = 1;
            return true;
        case MIDAS_MODE_16BIT_STEREO:
            Requested.eightBit = false;
            Requested.channels = 2;
            return true;
        default:
            return false;
        }
    case MIDAS_OPTION_FILTERMODE:
        // Accepts every value from MIDAS_FILTER_NONE to MIDAS_FILTER_MORE, inclusive.
        if (value < MIDAS_FILTER_NONE || value > MIDAS_FILTER_MORE)
            return false;
        Requested.filterMode = value;
        return true;
    default:
        return false;
    }
}

bool OpenMptSoundLibrary::MIDASsuspend() {
    std::lock_guard api(Api);
    PauseDevice(true);
    // Staying suspended keeps MIDASplayModuleSection from opening the device until MIDASresume.
    Suspended = true;
    return true;
}

bool OpenMptSoundLibrary::MIDASresume() {
    std::lock_guard api(Api);
    // Any throw while reopening the device comes back as false.
    return Guarded([this] { return ResumeLocked(); }, false);
}

bool OpenMptSoundLibrary::ResumeLocked() {
    // Cleared first because OpenDevice passes Suspended to the sink's Open as its paused state.
    Suspended = false;
    if (DeviceOpen()) {
        std::optional<OutputFormat> current;
        {
            // Output belongs to the audio thread's lock, so it is copied under Audio; holding Api
            // alone would not guard it.
            std::lock_guard audio(Audio);
            current = Output;
        }
        const bool sameDevice = current && current->rate == Requested.rate &&
                                current->channels == Requested.channels &&
                                current->eightBit == Requested.eightBit;
        // A change of rate, channels or bits needs a new device: closing it here makes the
        // DeviceOpen check below false, so it opens again in the new format when something plays.
        if (!sameDevice) {
            CloseDevice();
        } else {
            std::lock_guard audio(Audio);
            // A change of filter alone keeps the device: the new Output is handed to the playing
            // song, whose SetOutput starts its filter afresh.
            if (current->filterMode != Requested.filterMode) {
                Output = Requested;
                ApplyOutput();
            }
        }
    }
    if (DeviceOpen()) {
        PauseDevice(false);
        return true;
    }
    // With no play the options are only kept and the call succeeds; with a play and no device, the
    // result is whether OpenDevice succeeds.
    return CurrentPlay == 0 || OpenDevice();
}

MIDASmodule OpenMptSoundLibrary::MIDASloadModule(const std::string& fileName) {
    std::lock_guard api(Api);
    return Guarded(
        [&]() -> MIDASmodule {
            // Files that cannot be read, or are larger than kMaxModuleFileBytes, give handle 0.
            WholeFile file = ReadWholeFile(fileName, kMaxModuleFileBytes);
            if (!file.Ok())
                return 0;
            auto loaded = std::make_shared<LoadedModule>();
            loaded->bytes = std::move(file.bytes);
            {
                // A null stream buffer throws away libopenmpt's log. The module exists only inside
                // this block, and skips its samples and subsong setup because only counts, title
                // and names are read from it.
                std::ostream quiet(nullptr);
                const openmpt::module module(
                    loaded->bytes.data(), loaded->bytes.size(), quiet,
                    {{"load.skip_samples", "1"}, {"load.skip_subsongs_init", "1"}});
                MIDASmoduleInfo& info = loaded->info;
                info.songLength = NonNegative(module.get_num_orders());
                info.numPatterns = NonNegative(module.get_num_patterns());
                info.numChannels = NonNegative(module.get_num_channels());
                // Modules that have instruments report instruments; the others report their
                // samples, so numInstruments counts whichever the module uses.
                const bool instruments = module.get_num_instruments() > 0;
                info.numInstruments = NonNegative(instruments ? module.get_num_instruments()
                                                              : module.get_num_samples());

                // Raw header text goes in unmapped; libopenmpt's text is mapped to code page 437
                // with CharToOem.
                const auto header = ReadHeaderText(module, loaded->bytes);
                CopyName(header ? header->title : CharToOem(module.get_metadata("title")),
                         info.songName);
                if (header)
                    loaded->names = header->names;
                // names always ends with exactly numInstruments entries: extra header names are
                // cut off and missing ones start empty.
                loaded->names.resize(info.numInstruments);
                // Fills only the entries the header did not supply. For example, if the header
                // gives 10 names and the count is 12, entries 10 and 11 come from libopenmpt's
                // names, as far as its list reaches.
                if (!header || header->names.size() < info.numInstruments) {
                    const std::vector<std::string> mapped =
                        instruments ? module.get_instrument_names() : module.get_sample_names();
                    const std::size_t raw = header ? header->names.size() : 0;
                    for (std::size_t i = raw; i < info.numInstruments && i < mapped.size(); ++i) {
                        loaded->names[i] = CharToOem(mapped[i]);
                    }
                }
            }
            // Handles skip 0, which means failure, and any value still in Modules, wrapping from
            // the top back to 1.
            if (NextModule == 0)
                NextModule = 1;
            while (Modules.contains(NextModule)) {
                if (++NextModule == 0)
                    NextModule = 1;
            }
            const MIDASmodule handle = NextModule++;
            Modules.emplace(handle, std::move(loaded));
            return handle;
        },
        MIDASmodule{0});
}

bool OpenMptSoundLibrary::MIDASgetModuleInfo(MIDASmodule module, MIDASmoduleInfo* info) {
    std::lock_guard api(Api);
    const auto it = Modules.find(module);
    if (it == Modules.end() || info == nullptr)
        return false;
    *info = it->second->info;
    return true;
}

bool OpenMptSoundLibrary::MIDASgetInstrumentInfo(MIDASmodule module, int instNum,
                                                 MIDASinstrumentInfo* info) {
    std::lock_guard api(Api);
    const auto it = Modules.find(module);
    // names has numInstruments entries, so this also bounds instNum by the module's instrument
    // count.
    if (it == Modules.end() || info == nullptr || instNum < 0 ||
        static_cast<std::size_t>(instNum) >= it->second->names.size()) {
        return false;
    }
    *info = MIDASinstrumentInfo{};
    CopyName(it->second->names[static_cast<std::size_t>(instNum)], info->instName);
    return true;
}

bool OpenMptSoundLibrary::MIDASfreeModule(MIDASmodule module) {
    std::lock_guard api(Api);
    // The pattern-text instance goes with the module. A play already built from these bytes keeps
    // its own module and goes on.
    Texts.erase(module);
    return Modules.erase(module) > 0;
}

MIDASmodulePlayHandle OpenMptSoundLibrary::MIDASplayModuleSection(MIDASmodule module,
                                                                  unsigned startPos,
                                                                  unsigned /*endPos*/,
                                                                  unsigned restartPos,
                                                                  bool loopSong) {
    std::shared_ptr<const LoadedModule> loaded;
    std::uint64_t closings = 0;
    {
        std::lock_guard api(Api);
        const auto it = Modules.find(module);
        if (it == Modules.end())
            return 0;
        loaded = it->second;
        closings = Closings;
    }
    const std::uint32_t length = loaded->info.songLength;
    // Checked before the costly build; startPos is then below songLength, so SetPosition below
    // names an existing entry.
    if (startPos >= length)
        return 0;

    // Building the play instance is a full load: done without any lock held.
    std::unique_ptr<Play> play = Guarded(
        [&] {
            auto built = std::make_unique<Play>(loaded->bytes);
            // The song length is measured once per play and kept; GetPlayTime and SeekToEntryAt
            // use it.
            built->SongSeconds = built->Song.SongSeconds();
            built->Song.SetPosition(static_cast<int>(startPos));
            built->Song.SetRenderHook(RenderHook);
            return built;
        },
        nullptr);
    if (!play)
        return 0;
    // A restart entry past the song becomes 0. loopSong false allows 0 repeats, so the play ends
    // at the song's first end; true leaves the loop count unlimited.
    play->Song.SetEndRule(static_cast<int>(restartPos < length ? restartPos : 0),
                          loopSong ? std::nullopt : std::optional<std::uint32_t>(0));

    std::lock_guard api(Api);
    // A different count means MIDASclose or the destructor ran while the play was being built; the
    // unused play is then destroyed.
    if (Closings != closings)
        return 0; // closed meanwhile
    // The caller sets the volume right after the play starts; until then the play goes on at the
    // volume set last, or, before any was set, holds its first buffer.
    play->Volume = MusicVolume.value_or(64);
    play->VolumeKnown = MusicVolume.has_value();
    if (NextPlay == 0)
        NextPlay = 1;
    const MIDASmodulePlayHandle handle = NextPlay++;
    play->Handle = handle;
    // Installing the new play ends the one before it, whose handle then matches no CurrentPlay.
    InstallPlay(std::move(play));
    // A sink whose connection failed is closed, so the DeviceOpen check below opens it again.
    if (Sink && Sink->Failed())
        CloseDevice(); // the server went away: the play connects again
    // When suspended, the play is installed and waits for MIDASresume to open the device; if
    // opening fails, the play is taken out again and 0 is returned.
    if (!DeviceOpen() && !Suspended && !Guarded([this] { return OpenDevice(); }, false)) {
        InstallPlay(nullptr);
        return 0;
    }
    return handle;
}

bool OpenMptSoundLibrary::MIDASstopModule(MIDASmodulePlayHandle playHandle) {
    std::lock_guard api(Api);
    // Only the handle of the current play is accepted; stale handles and 0 give false.
    if (playHandle == 0 || playHandle != CurrentPlay)
        return false;
    InstallPlay(nullptr);
    return true;
}

bool OpenMptSoundLibrary::MIDASsetPosition(MIDASmodulePlayHandle playHandle, int newPosition) {
    std::lock_guard api(Api);
    if (playHandle == 0 || playHandle != CurrentPlay)
        return false;
    std::lock_guard audio(Audio);
    // A failed or refused position leaves the play as it was. On success the new position is
    // published at once, so status queries see the jump as heard now.
    if (!Playing || !Guarded([&] { return Playing->Song.SetPosition(newPosition); }, false))
        return false;
    PublishStatus(Playing->Song);
    return true;
}

bool OpenMptSoundLibrary::MIDASsetMusicVolume(MIDASmodulePlayHandle playHandle, unsigned volume) {
    std::lock_guard api(Api);
    if (playHandle == 0 || playHandle != CurrentPlay)
        return false;
    // Kept even if no play follows, so later plays start at this volume.
    MusicVolume = static_cast<int>(std::min(volume, 64u));
    std::lock_guard audio(Audio);
    if (!Playing)
        return false;
    Playing->Volume = *MusicVolume;
    // From now on FillAudio renders instead of holding the first buffer.
    Playing->VolumeKnown = true;
    return true;
}

bool OpenMptSoundLibrary::MIDASgetPlayStatus(MIDASmodulePlayHandle playHandle,
                                             MIDASplayStatus* status) {
    std::lock_guard api(Api);
    if (playHandle == 0 || playHandle != CurrentPlay || status == nullptr)
        return false;
    // Loops first: the position published with it, or a later one, comes after.
    status->songLoopCount = Loops.load(std::memory_order_acquire);
    const std::uint64_t position = Position.load(std::memory_order_acquire);
    UnpackStatus(position, status->songLoopCount, status);
    return true;
}

bool OpenMptSoundLibrary::GetHeardStatus(MIDASmodulePlayHandle playHandle,
                                         std::chrono::steady_clock::time_point when,
                                         MIDASplayStatus* status) {
    {
        std::lock_guard api(Api);
        if (playHandle == 0 || playHandle != CurrentPlay || status == nullptr)
            return false;
        // Answers from the history when a position of this play has been heard by `when`.
        // Otherwise Api is released before MIDASgetPlayStatus, because that call takes the same
        // non-recursive mutex again.
        if (const auto heard = Heard.HeardAt(SteadyNanoseconds(when), playHandle)) {
            UnpackStatus(heard->position, heard->loops, status);
            return true;
        }
    }
    return MIDASgetPlayStatus(playHandle, status);
}

int OpenMptSoundLibrary::GetChannelLevels(MIDASmodulePlayHandle playHandle, float* levels,
                                          int count) {
    std::lock_guard api(Api);
    if (playHandle == 0 || playHandle != CurrentPlay || levels == nullptr)
        return 0;
    // LevelChannels is 0 from InstallPlay until the new play's first buffer, so a new play reports
    // no levels at first; a negative count gives 0.
    const int channels = std::min(LevelChannels.load(std::memory_order_acquire), count);
    for (int channel = 0; channel < channels; ++channel)
        levels[channel] = Levels[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
    return std::max(channels, 0);
}

bool OpenMptSoundLibrary::GetPatternText(MIDASmodule module, int pattern, int width,
                                         PatternText* text) {
    std::lock_guard api(Api);
    const auto it = Modules.find(module);
    if (it == Modules.end() || text == nullptr)
        return false;
    return Guarded(
        [&] {
            // The map entry is made empty first. If building the instance throws, the entry stays
            // empty and the build is tried again at the next request.
            std::unique_ptr<PatternTexts>& texts = Texts[module];
            if (!texts)
                texts = std::make_unique<PatternTexts>(it->second->bytes);
            return texts->Format(pattern, width, *text);
        },
        false);
}

void OpenMptSoundLibrary::SetOutputLatency(std::optional<std::chrono::nanoseconds> latency) {
    // Negative latencies count as 0. No value is stored as -1, which FillAudio reads as "one more
    // buffer of this size".
    LatencyNanoseconds.store(latency ? std::max<std::int64_t>(latency->count(), 0) : -1,
                             std::memory_order_relaxed);
}

bool OpenMptSoundLibrary::GetPlayTime(MIDASmodulePlayHandle playHandle, double* positionSeconds,
                                      double* songSeconds) {
    std::lock_guard api(Api);
    if (playHandle == 0 || playHandle != CurrentPlay || positionSeconds == nullptr ||
        songSeconds == nullptr)
        return false;
    *positionSeconds = Seconds.load(std::memory_order_acquire);
    *songSeconds = SongSeconds;
    return true;
}

int OpenMptSoundLibrary::SeekToEntryAt(MIDASmodulePlayHandle playHandle, double seconds) {
    std::lock_guard api(Api);
    // The negated test also refuses NaN. For example, 120 seconds into a 90-second song gives -1.
    if (playHandle == 0 || playHandle != CurrentPlay || !(seconds >= 0 && seconds < SongSeconds))
        return -1;
    std::lock_guard audio(Audio);
    if (!Playing)
        return -1;
    const int entry = Guarded([&] { return Playing->Song.SeekToEntryAt(seconds); }, -1);
    // Status is published only when the seek landed on an entry.
    if (entry >= 0)
        PublishStatus(Playing->Song);
    return entry;
}

// Takes no lock and touches no shared state; it also skips the patterns, since only the title is
// read.
bool OpenMptSoundLibrary::ReadSongName(const std::string& fileName, char (&songName)[32]) {
    return Guarded(
        [&] {
            const WholeFile file = ReadWholeFile(fileName, kMaxModuleFileBytes);
            if (!file.Ok())
                return false;
            std::ostream quiet(nullptr);
            const openmpt::module module(file.bytes.data(), file.bytes.size(), quiet,
                                         {{"load.skip_samples", "1"},
                                          {"load.skip_subsongs_init", "1"},
                                          {"load.skip_patterns", "1"}});
            const auto header = ReadHeaderText(module, file.bytes);
            CopyName(header ? header->title : CharToOem(module.get_metadata("title")), songName);
            return true;
        },
        false);
}

std::string OpenMptSoundLibrary::MIDASgetVersionString() {
    return Guarded(
        [] {
            // The code reads the top 8 bits as major, the next 8 as minor and the low 16 as patch.
            // For example, (7 << 16) | 3 gives "1.1 (libopenmpt 0.7.3)".
            const std::uint32_t openmpt = openmpt::get_library_version();
            return "1.1 (libopenmpt " + std::to_string(openmpt >> 24) + "." +
                   std::to_string((openmpt >> 16) & 0xFF) + "." + std::to_string(openmpt & 0xFFFF) +
                   ")";
        },
        std::string());
}

std::string OpenMptSoundLibrary::GetOutputVersionString() {
    return Guarded([] { return OutputVersionString(); }, std::string());
}

void OpenMptSoundLibrary::InstallPlay(std::unique_ptr<Play> play) {
    // CurrentPlay and SongSeconds belong to Api and change outside the audio lock.
    CurrentPlay = play ? play->Handle : 0;
    SongSeconds = play ? play->SongSeconds : 0;
    {
        std::lock_guard audio(Audio);
        std::swap(Playing, play);
        // The level count is reset so the previous play's levels are not reported for the new one.
        LevelChannels.store(0, std::memory_order_release);
        if (Playing) {
            // The new play's position is recorded as heard now, and the play gets the device's
            // format, if any, before its first buffer.
            PublishStatus(Playing->Song);
            ApplyOutput();
        }
    }
    // `play` now holds the previous play, destroyed here with the audio mutex free.
}

void OpenMptSoundLibrary::PublishStatus(const ModulePlay& song,
                                        std::optional<std::int64_t> heardFrom) {
    // Position, Seconds and Loops are stored in that order, with release, matching the acquire
    // loads in the readers. The history record is tagged with the installed play's handle, so
    // GetHeardStatus answers only for that play.
    Guarded(
        [&] {
            const PlayStatus status = song.Status();
            const std::uint64_t position = PackPosition(status.order, status.pattern, status.row);
            Position.store(position, std::memory_order_release);
            Seconds.store(status.seconds, std::memory_order_release);
            Loops.store(status.loops, std::memory_order_release);
            Heard.Record({heardFrom.value_or(SteadyNanoseconds(std::chrono::steady_clock::now())),
                          position, status.loops, Playing ? Playing->Handle : 0});
            return true;
        },
        false);
}

void OpenMptSoundLibrary::PublishLevels(const ModulePlay& song) {
    Guarded(
        [&] {
            // At most kMaxLevelChannels channels are published. The count is stored last, with
            // release, so a reader that loads it with acquire sees levels at least that new.
            const int channels = std::min(song.ChannelCount(), kMaxLevelChannels);
            for (int channel = 0; channel < channels; ++channel) {
                Levels[static_cast<std::size_t>(channel)].store(song.ChannelLevel(channel),
                                                                std::memory_order_relaxed);
            }
            LevelChannels.store(channels, std::memory_order_release);
            return true;
        },
        false);
}

void OpenMptSoundLibrary::ApplyOutput() {
    // Before any device has opened there is no format, and the play gets none; FillAudio then
    // writes zeros.
    if (Playing && Output)
        Playing->Song.SetOutput(*Output);
}

bool OpenMptSoundLibrary::OpenDevice() {
    // Output is set before the device opens because the callback may run as soon as Open starts
    // it, and it needs a format.
    const OutputFormat format = Requested;
    {
        std::lock_guard audio(Audio);
        Output = format;
        ApplyOutput();
    }
    std::string reason;
    // The sink is made once and reused across reopens; only CloseLocked drops it.
    if (!Sink)
        Sink = MakeSystemOutput(reason);
    if (!Sink ||
        !Sink->Open(format, &OpenMptSoundLibrary::AudioCallback, this, Suspended, reason)) {
        std::fprintf(stderr, "vorkalin: cannot open the sound output: %s\n", reason.c_str());
        return false;
    }
    return true;
}

bool OpenMptSoundLibrary::DeviceOpen() const {
    return Sink && Sink->IsOpen();
}

void OpenMptSoundLibrary::PauseDevice(bool paused) {
    if (Sink)
        Sink->Pause(paused);
}

void OpenMptSoundLibrary::CloseDevice() {
    if (Sink)
        Sink->Close(); // waits until the callback has returned
}

void OpenMptSoundLibrary::AudioCallback(void* self, std::uint8_t* stream, int length) {
    static_cast<OpenMptSoundLibrary*>(self)->FillAudio(stream, length);
}

void OpenMptSoundLibrary::FillAudio(std::uint8_t* stream, int length) {
    // The stamp is the moment the callback began, taken before any wait for Audio.
    const auto filled = std::chrono::steady_clock::now();
    std::lock_guard audio(Audio);
    const auto bytes = static_cast<std::size_t>(std::max(length, 0));
    if (!Output) {
        std::memset(stream, 0, bytes);
        return;
    }
    const std::size_t frameBytes = Output->BytesPerFrame();
    // Whole frames only. For example, 16-bit stereo uses 4 bytes a frame, so a length of 4098
    // gives 1024 frames; the 2 bytes left over are filled with silence below.
    const std::size_t frames = bytes / frameBytes;
    std::size_t done = 0;
    // The first buffer of a play whose volume has not come is held as silence, and the song does
    // not advance.
    if (Playing && !Playing->VolumeKnown && !Playing->Held) {
        Playing->Held = true;
    } else if (Playing && !Playing->Song.Ended()) {
        ModulePlay& song = Playing->Song;
        // The volume is set before every render, so a MIDASsetMusicVolume takes effect at the next
        // buffer.
        song.SetVolume(Playing->Volume);
        // A render that fails has ended the play: the buffer is silence.
        done = Guarded([&] { return song.Render(frames, stream); }, std::size_t{0});
        // What follows this buffer is heard once the buffer has come out after the output's
        // latency, by default one more buffer of this size.
        const std::int64_t buffer =
            static_cast<std::int64_t>(frames) * 1'000'000'000 / std::max(Output->rate, 1);
        const std::int64_t latency = LatencyNanoseconds.load(std::memory_order_relaxed);
        PublishStatus(song, SteadyNanoseconds(filled) + buffer + (latency < 0 ? buffer : latency));
        PublishLevels(song);
    }
    // Everything after the rendered frames is silence: 0x80 is the midpoint for unsigned 8-bit
    // samples, 0 for 16-bit. This covers held buffers, ended plays, short and failed renders, and
    // leftover bytes.
    std::memset(stream + done * frameBytes, Output->eightBit ? 0x80 : 0, bytes - done * frameBytes);
}
