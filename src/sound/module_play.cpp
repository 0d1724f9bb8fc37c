/*
 * Wraps one libopenmpt module for playback. The constructor loads it with play.at_end set to stop
 * and no repeats inside libopenmpt, so this class handles each end of the song itself. SetOutput
 * has to create the render path before Render is called, and SetVolume does nothing until it
 * exists. When the song runs dry inside a block, Render counts a loop and jumps to the restart
 * entry, and it finishes once the repeat limit is passed or two reads in a row give nothing.
 * SetPosition and SeekToEntryAt clear that end state so that a finished play can render again.
 */
#include "sound/module_play.h"

#include <algorithm>

namespace {

// Turns negatives into 0 so the unsigned status fields never wrap: -1 becomes 0.
std::uint32_t NonNegative(std::int32_t value) {
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

} // namespace

ModulePlay::ModulePlay(std::string_view fileBytes)
    : Module(fileBytes.data(), fileBytes.size(), Log, {{"play.at_end", "stop"}}) {
    // A repeat count of 0 has libopenmpt play the song once, which leaves looping to Render.
    Module.set_repeat_count(0);
}

int ModulePlay::SongLength() const {
    return std::max(Module.get_num_orders(), 0);
}

double ModulePlay::SongSeconds() const {
    return Module.get_duration_seconds();
}

void ModulePlay::SetOutput(const OutputFormat& format) {
    Path.emplace(format);
}

void ModulePlay::SetVolume(int volume) {
    if (Path)
        Path->SetVolume(volume);
}

void ModulePlay::SetEndRule(int restartEntry, std::optional<std::uint32_t> repeats) {
    Restart = restartEntry;
    Repeats = repeats;
}

bool ModulePlay::SetPosition(int entry) {
    // Entries outside the order list are refused; on success play starts at row 0 of the entry and
    // the end state is cleared.
    if (entry < 0 || entry >= Module.get_num_orders())
        return false;
    Module.set_position_order_row(entry, 0);
    EmptyReads = 0;
    Done = false;
    return true;
}

int ModulePlay::SeekToEntryAt(double seconds) {
    // Seeks by time, then moves back to row 0 of the order entry it reached; gives -1 when that
    // entry lies outside the order list.
    Module.set_position_seconds(seconds);
    const std::int32_t entry = Module.get_current_order();
    if (entry < 0 || entry >= Module.get_num_orders())
        return -1;
    Module.set_position_order_row(entry, 0);
    EmptyReads = 0;
    Done = false;
    return entry;
}

std::size_t ModulePlay::Render(std::size_t frames, std::uint8_t* out) {
    if (Done)
        return 0;
    // Stays set when anything below throws: a play that failed cannot go on.
    Done = true;
    if (Hook)
        Hook();
    // Frames are interleaved, so the write position is the frames done times the bytes per frame.
    const std::size_t frameBytes = Path->Format().BytesPerFrame();
    std::size_t done = 0;
    bool ended = false;
    while (done < frames) {
        const std::size_t got = Path->Render(Module, frames - done, out + done * frameBytes);
        done += got;
        if (done == frames) {
            EmptyReads = 0;
            break;
        }
        // The song ended inside this block.
        EmptyReads = got == 0 ? EmptyReads + 1 : 0;
        ++LoopCount;
        // With Repeats at 1, the first end makes LoopCount 1 and restarts; the second end makes it
        // 2 > 1 and stops. With no limit, only empty reads end the play.
        if (EmptyReads >= 2 || (Repeats && LoopCount > *Repeats)) {
            ended = true;
            break;
        }
        Module.set_position_order_row(Restart, 0);
    }
    // Stays true only when the song ended; a full block clears it, so the next call renders again.
    Done = ended;
    return done;
}

PlayStatus ModulePlay::Status() const {
    return PlayStatus{NonNegative(Module.get_current_order()),
                      NonNegative(Module.get_current_pattern()),
                      NonNegative(Module.get_current_row()),
                      Module.get_position_seconds(),
                      LoopCount,
                      Done};
}

int ModulePlay::ChannelCount() const {
    return std::max(Module.get_num_channels(), 0);
}

float ModulePlay::ChannelLevel(int channel) const {
    return Module.get_current_channel_vu_mono(channel);
}
