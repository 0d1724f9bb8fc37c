/*
 * Drives libopenmpt through RenderPath for one play. The constructor loads the module with
 * libopenmpt's own repeating turned off; Start seeks to the first entry, sets the pass count and
 * computes the estimate; Render fills the caller's buffer, restarting at entry 0 each time the
 * song ends, until the passes run out.
 */
#include "render/song_play.h"

#include <algorithm>
#include <cmath>

SongPlay::SongPlay(std::string_view fileBytes)
    : Module(fileBytes.data(), fileBytes.size(), Log, {{"play.at_end", "stop"}}) {
    Module.set_repeat_count(0);
}

int SongPlay::SongLength() const {
    return std::max(Module.get_num_orders(), 0);
}

bool SongPlay::Start(const OutputFormat& format, int from, int repeat) {
    if (from < 0 || from >= SongLength())
        return false;
    const double startSeconds = Module.set_position_order_row(from, 0);
    Path.emplace(format);
    Repeat = std::max(repeat, 0);
    LoopCount = 0;
    EmptyReads = 0;
    Done = false;
    double song = Module.get_duration_seconds();
    if (!std::isfinite(song) || song < 0.0)
        song = 0.0;
    const double first = std::isfinite(startSeconds) ? std::max(song - startSeconds, 0.0) : song;
    Estimate = first + song * Repeat;
    return true;
}

std::size_t SongPlay::Render(std::size_t frames, std::uint8_t* out) {
    const std::size_t frameBytes = Path->Format().BytesPerFrame();
    std::size_t done = 0;
    while (done < frames && !Done) {
        const std::size_t got = Path->Render(Module, frames - done, out + done * frameBytes);
        done += got;
        if (done == frames) {
            EmptyReads = 0;
            break;
        }
        // The song ended inside this block.
        EmptyReads = got == 0 ? EmptyReads + 1 : 0;
        ++LoopCount;
        if (EmptyReads >= 2 || LoopCount > Repeat) {
            Done = true;
            break;
        }
        Module.set_position_order_row(0, 0);
    }
    return done;
}
