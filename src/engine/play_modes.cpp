/*
 * Derives the player's automatic direction and wrap mode from the listener's play-mode flags.
 * WithOrder edits the play-order flags so that setting one clears the other two. ApplyPlayModes
 * hands both derived values to the player.
 */
#include "engine/play_modes.h"

PlayModes WithOrder(PlayModes modes, PlayOrder field, bool on) {
    // The flags are cleared before the switch, so setting a field that is already set leaves it
    // set.
    if (on)
        modes.Shuffle = modes.Forward = modes.Backward = false;
    switch (field) {
    case PlayOrder::Shuffle:
        modes.Shuffle = on;
        break;
    case PlayOrder::Forward:
        modes.Forward = on;
        break;
    case PlayOrder::Backward:
        modes.Backward = on;
        break;
    }
    return modes;
}

AdvanceDirection AutoDirectionOf(const PlayModes& modes) {
    if (modes.Shuffle)
        return adRandom;
    if (modes.RepeatOne)
        return adSame;
    if (modes.Forward)
        return adNext;
    return adPrevious;
}

AdvanceWrap WrapModeOf(const PlayModes& modes) {
    return modes.Repeat ? wmWrap : wmClampStop;
}

void ApplyPlayModes(lpMIDASPlayer& player, const PlayModes& modes) {
    player.SetAutoDirection(AutoDirectionOf(modes));
    player.SetWrapMode(WrapModeOf(modes));
}
