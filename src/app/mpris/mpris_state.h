#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class lpMIDASPlayer;
struct TBinaryConfig;

// What the desktop's remote controls (media keys, sound panels, playerctl: the MPRIS2 interface
// on the session bus) see of the player, and how what they ask maps back onto the program's own
// commands. No Qt and no D-Bus here: the bus service only carries these values.
//
// The program has no pause of its own: PlaybackStatus is "Playing" or "Stopped", and Pause and
// PlayPause stop as the Stop button does. A title that is stopped starts again, by the Play
// button's rule, at the arrangement entry where the position slider stands.

// The object path that stands for no title.
inline constexpr std::string_view kMprisNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

struct MprisState {
    std::string PlaybackStatus = "Stopped"; // "Playing" or "Stopped"
    std::string LoopStatus = "None";        // "Track" (Repeat 1), "Playlist" (Repeat) or "None"
    bool Shuffle = false;
    double Volume = 0; // the settings' volume 0..64 as 0.0..1.0

    // The current title (Metadata): its object path (kMprisNoTrack when no title is current),
    // its title (the module's title, or the file name while it has none), its file URL and its
    // length in microseconds (negative while unknown: a title tells it once it has played).
    std::string TrackId{kMprisNoTrack};
    std::string Title;
    std::string Url;
    std::int64_t LengthMicros = -1;

    bool CanGoNext = false; // the playlist holds a title (as ">>" and "<<" are enabled)
    bool CanGoPrevious = false;
    bool CanPlay = false;  // a title is current
    bool CanPause = false; // as CanPlay: Pause stops
    bool CanSeek = false;  // playing, with a known length

    bool operator==(const MprisState&) const = default;
};

// Reads the remote controls' view of `player` and `config`.
MprisState ReadMprisState(const lpMIDASPlayer& player, const TBinaryConfig& config);

// The current play's position in microseconds; 0 while not playing.
std::int64_t PositionMicros(const lpMIDASPlayer& player);

// The object path of the title at `path`: the same for the same file in every run, and
// distinct between the files of a playlist (a 64-bit FNV-1a hash of the path).
std::string TrackIdOf(std::string_view path);

// The menu commands, in order, that bring the settings to the loop status `status`: "Track" sets
// Repeat 1 (Repeat stays as it is), "Playlist" sets Repeat and clears Repeat 1, "None" clears
// both. Nothing when the settings show that status already; nothing for an unknown status.
std::vector<int> LoopStatusCommands(const TBinaryConfig& config, std::string_view status);
// The menu commands that bring the play order to Shuffle (`shuffle`) or, from Shuffle, to
// Forward: a listener who turns shuffling off wants the list in its order.
std::vector<int> ShuffleCommands(const TBinaryConfig& config, bool shuffle);
// The volume 0..64 for a remote control's 0.0..1.0: rounded, and kept within the range.
int VolumeFromMpris(double volume);
