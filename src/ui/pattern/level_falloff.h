#pragma once

#include <algorithm>
#include <vector>

// Channel levels as a meter shows them: a level that rises is shown at once, one that drops
// falls off at a steady rate, so a short note stays visible for a moment. Levels run from 0
// (silent) to 1 (full). Not thread-safe; the pattern view uses it on the user-interface thread.
class LevelFalloff {
public:
    // How much of the full scale a level falls per second.
    static constexpr double kFallPerSecond = 1.5;

    // Takes the newest levels (`count` of them; channels beyond are silent) after `seconds` have
    // passed since the last call. Returns whether any shown level changed.
    bool Update(const float* levels, int count, int channels, double seconds) {
        if (static_cast<int>(Shown.size()) != channels)
            Shown.assign(static_cast<std::size_t>(std::max(channels, 0)), 0.0f);
        const auto fall = static_cast<float>(std::max(seconds, 0.0) * kFallPerSecond);
        bool changed = false;
        for (int channel = 0; channel < channels; ++channel) {
            float& shown = Shown[static_cast<std::size_t>(channel)];
            const float level = channel < count ? std::clamp(levels[channel], 0.0f, 1.0f) : 0.0f;
            const float next = std::max(level, std::max(shown - fall, 0.0f));
            changed = changed || next != shown;
            shown = next;
        }
        return changed;
    }

    // The level shown for `channel`; 0 for a channel it does not know.
    float Level(int channel) const {
        return channel >= 0 && channel < static_cast<int>(Shown.size())
                   ? Shown[static_cast<std::size_t>(channel)]
                   : 0.0f;
    }
    // Whether every shown level has fallen to 0.
    bool Silent() const {
        return std::all_of(Shown.begin(), Shown.end(), [](float level) { return level == 0.0f; });
    }

private:
    std::vector<float> Shown;
};
