/*
 * Supplies display data for the loaded module and the running song: pattern text cached per
 * pattern for one width, the status heard at a given time, and channel levels. Each returns null,
 * false or 0 when there is nothing to show.
 */
#include "engine/lp_midas_player.h"

const PatternText* lpMIDASPlayer::GetPatternText(int pattern, int width) {
    if (!Module.Loaded || pattern < 0 || pattern >= GetNumPatterns())
        return nullptr;
    // A different width empties every slot, so text of two widths is never mixed. The cache gets
    // one slot per pattern.
    if (width != Module.PatternWidth || Module.Patterns.empty()) {
        Module.Patterns.assign(static_cast<std::size_t>(GetNumPatterns()), std::nullopt);
        Module.PatternWidth = width;
    }
    std::optional<PatternText>& text = Module.Patterns[static_cast<std::size_t>(pattern)];
    if (!text) {
        PatternText asked;
        // A failed read leaves the slot empty, so the next call asks the library again.
        if (!Library.GetPatternText(Module.Handle, pattern, width, &asked))
            return nullptr;
        text = std::move(asked);
    }
    return &*text;
}

bool lpMIDASPlayer::GetHeardStatus(std::chrono::steady_clock::time_point when,
                                   MIDASplayStatus* status) const {
    return Playback.Playing && status != nullptr &&
           Library.GetHeardStatus(Playback.Handle, when, status);
}

int lpMIDASPlayer::GetChannelLevels(float* levels, int count) const {
    if (!Playback.Playing || levels == nullptr || count <= 0)
        return 0;
    return Library.GetChannelLevels(Playback.Handle, levels, count);
}
