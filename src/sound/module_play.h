#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include <libopenmpt/libopenmpt.hpp>

#include "sound/render_path.h"

// Where a play stands: the arrangement entry, pattern and row that play next, the position in
// seconds, how many times the song has reached its end, and whether the play has ended.
struct PlayStatus {
    std::uint32_t order = 0;
    std::uint32_t pattern = 0;
    std::uint32_t row = 0;
    double seconds = 0.0;
    std::uint32_t loops = 0;
    bool ended = false;
};

// One play of a module, rendered the way the player plays it: the player's audio callback and
// vorkalin-render both drive it, so that both sound alike to the sample.
//
// The play owns its own libopenmpt module, built from a module file's bytes, which stops at the
// song's end and repeats nothing by itself, and the render path that turns its output into the
// output format. The song ends when libopenmpt delivers fewer frames than asked (libopenmpt also
// takes a jump back to an arrangement entry already played as the end). Then the play counts a
// loop and goes on at its restart entry, or ends once it has counted more loops than it may
// repeat. A song that renders nothing twice in a row is empty and ends at once.
//
// A render that throws ends the play: a play that failed cannot go on, and renders nothing more
// until SetPosition or SeekToEntryAt moves it.
//
// Not thread-safe: one thread uses an object at a time. libopenmpt's exceptions (and the
// standard ones it passes on) pass through every member except the ones that say otherwise.
class ModulePlay {
public:
    // Runs before each render of the module; for tests that make a render fail.
    using RenderHook = std::function<void()>;

    // Builds the module from a file's bytes, which need not outlive the object, positioned at
    // its first arrangement entry. Throws when libopenmpt cannot load them.
    explicit ModulePlay(std::string_view fileBytes);
    ModulePlay(const ModulePlay&) = delete;
    ModulePlay& operator=(const ModulePlay&) = delete;

    // The number of arrangement entries.
    int SongLength() const;
    // libopenmpt's estimate of one pass through the song from its first entry, in seconds.
    double SongSeconds() const;

    // The format in which Render writes, with its volume; the filter starts afresh. Render needs
    // a format first. Does not throw.
    void SetOutput(const OutputFormat& format);
    // The volume, 0 to 64, from the next Render on; the filter keeps its memory. Does not throw.
    void SetVolume(int volume);

    // At the song's end the play counts a loop and goes on at `restartEntry`; once it has counted
    // more than `repeats` loops it ends instead (no limit when empty). By default the play ends at
    // the song's first end.
    void SetEndRule(int restartEntry, std::optional<std::uint32_t> repeats);

    // Moves the play to the first row of arrangement entry `entry`, which then plays even when
    // the play had ended. Returns false, changing nothing, when the song has no such entry.
    bool SetPosition(int entry);
    // Moves the play to the first row of the arrangement entry that plays `seconds` from the
    // song's start, as SetPosition does, and returns that entry; -1 when libopenmpt's seek lands
    // on no entry of the song.
    int SeekToEntryAt(double seconds);

    // Renders up to `frames` frames at `out` (frames * BytesPerFrame() bytes) and returns how
    // many it rendered: fewer than asked only when the play ended in them, 0 once it has ended.
    // When the render throws, the play has ended and what `out` holds is undefined.
    std::size_t Render(std::size_t frames, std::uint8_t* out);

    bool Ended() const { return Done; }
    // The number of channels and the loudness of channel `channel` as the last Render left it
    // (libopenmpt's channel VU meter, 0 to 1). They read the module without changing it.
    int ChannelCount() const;
    float ChannelLevel(int channel) const;
    // Where the play stands now.
    PlayStatus Status() const;

    void SetRenderHook(RenderHook hook) { Hook = std::move(hook); }

private:
    std::ostream Log{nullptr}; // libopenmpt keeps a reference: it must outlive Module
    openmpt::module Module;
    std::optional<RenderPath> Path;
    RenderHook Hook;
    std::int32_t Restart = 0;
    std::optional<std::uint32_t> Repeats = 0;
    std::uint32_t LoopCount = 0;
    int EmptyReads = 0;
    bool Done = false;
};
