#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include <libopenmpt/libopenmpt.hpp>

#include "sound/render_path.h"

// One play of a module rendered the way the player's sound library plays it, as fast as the CPU
// allows: libopenmpt stops at the song's end and repeats nothing by itself, every sample goes
// through RenderPath, and at the song's end the play counts a loop and restarts at arrangement
// entry 0, or ends when it has played all its passes. A song that renders nothing twice in a
// row ends at once, as in the player.
//
// Not thread-safe; libopenmpt's exceptions pass through every member.
class SongPlay {
public:
    // Loads the module from a file's bytes, which need not outlive the object. Throws
    // openmpt::exception when libopenmpt cannot load them.
    explicit SongPlay(std::string_view fileBytes);
    SongPlay(const SongPlay&) = delete;
    SongPlay& operator=(const SongPlay&) = delete;

    // The number of arrangement entries, as the player counts them.
    int SongLength() const;

    // Starts the play at arrangement entry `from` (0 to SongLength() - 1) in `format`, with
    // `repeat` passes after the first one. Returns false, changing nothing, when the song has no
    // such entry.
    bool Start(const OutputFormat& format, int from, int repeat);

    // Renders up to `frames` frames of the play at `out` (frames * BytesPerFrame() bytes) and
    // returns how many it rendered: fewer than asked only when the play ended, 0 once it has.
    // Must follow a successful Start.
    std::size_t Render(std::size_t frames, std::uint8_t* out);

    bool Ended() const { return Done; }
    // How many times the song reached its end so far.
    int Loops() const { return LoopCount; }
    // libopenmpt's estimate of the whole play's length in seconds: the rest of the song from
    // the first entry plus the whole song for every further pass. 0 when it has none.
    double EstimatedSeconds() const { return Estimate; }

private:
    std::ostream Log{nullptr}; // libopenmpt keeps a reference: it must outlive Module
    openmpt::module Module;
    std::optional<RenderPath> Path;
    int Repeat = 0;
    int LoopCount = 0;
    int EmptyReads = 0;
    bool Done = false;
    double Estimate = 0.0;
};
