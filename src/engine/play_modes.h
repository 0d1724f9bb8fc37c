#pragma once

#include "engine/lp_midas_player.h"

// The listener's play modes and what they mean for the choice of the next title.
//
// Three fields form the play order (Shuffle, Forward, Backward): at most one of them is set by
// the commands, but a stored state may hold any combination. Repeat 1 plays the same title
// again; Repeat wraps around the ends of the playlist instead of stopping there. The settings
// record holds their defaults; a value made here has every mode off.
struct PlayModes {
    bool Shuffle = false;
    bool Forward = false;
    bool Backward = false;
    bool RepeatOne = false;
    bool Repeat = false;

    bool operator==(const PlayModes&) const = default;
};

enum class PlayOrder { Shuffle, Forward, Backward };

// Sets (`on`) or clears one field of the play order. Setting a field clears the other two;
// clearing one leaves the others as they are, so no order may be set afterwards.
PlayModes WithOrder(PlayModes modes, PlayOrder field, bool on);

// The direction in which the player moves on at a song's end: Shuffle outranks Repeat 1,
// Repeat 1 outranks the play order, and with no order set the player goes backwards.
AdvanceDirection AutoDirectionOf(const PlayModes& modes);

// What happens at the ends of the playlist: wrap around with Repeat, else stop there.
AdvanceWrap WrapModeOf(const PlayModes& modes);

// Hands the modes to the player: its automatic direction and its wrap mode.
void ApplyPlayModes(lpMIDASPlayer& player, const PlayModes& modes);
