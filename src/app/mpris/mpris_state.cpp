/*
 * Turns the player engine and the settings into an MprisState. It also holds the pure conversions
 * MprisService needs: a position in microseconds, a track id derived from the file path, the menu
 * commands that bring the loop and shuffle settings to a requested state, and a bus volume mapped
 * back to the program's 0..64 scale. Nothing here keeps state between calls.
 */
#include "app/mpris/mpris_state.h"

#include "engine/lp_midas_player.h"
#include "platform/file_url.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"

#include <cmath>

namespace {

// The top of the program's 0..64 volume scale.
constexpr int kFullVolume = 64;

} // namespace

MprisState ReadMprisState(const lpMIDASPlayer& player, const TBinaryConfig& config) {
    MprisState state;
    const bool playing = player.HasState(psPlaying);
    state.PlaybackStatus = playing ? "Playing" : "Stopped";
    // RepeatOne wins over Repeat when both are set.
    state.LoopStatus = config.RepeatOne != 0 ? "Track" : config.Repeat != 0 ? "Playlist" : "None";
    state.Shuffle = config.Shuffle != 0;
    const int volume = config.Volume;
    // Example: 32 gives 0.5; values outside 0..64 are clamped to 0.0 or 1.0.
    state.Volume = volume <= 0 ? 0.0 : volume >= kFullVolume ? 1.0 : volume / double(kFullVolume);

    if (const lpDMM* current = player.GetCurrent(); current != nullptr) {
        state.TrackId = TrackIdOf(current->GetPath());
        const std::string& name = current->GetModuleName();
        // Falls back to the file name when the module has no usable name.
        state.Title = name.empty() || name == NoTrackInfoName
                          ? std::string(EntryFileName(current->GetPath()))
                          : name;
        state.Url = FileUrlOf(current->GetPath());
        if (player.GetSongSeconds() > 0)
            state.LengthMicros = std::llround(player.GetSongSeconds() * 1e6);
        state.CanPlay = true;
        state.CanPause = true;
        // Seeking needs both playback and a known length, which MprisService::Seek relies on when
        // comparing against LengthMicros.
        state.CanSeek = playing && state.LengthMicros > 0;
    }
    // Next and previous are offered whenever the playlist has at least one entry, even with
    // nothing current.
    state.CanGoNext = state.CanGoPrevious = player.GetCount() >= 1;
    return state;
}

std::int64_t PositionMicros(const lpMIDASPlayer& player) {
    const double seconds = player.GetPlaySeconds();
    return seconds > 0 ? std::llround(seconds * 1e6) : 0;
}

// The same path always gives the same id. Each byte is mixed into a 64-bit hash by xor then
// multiply, and the hash is appended as 16 lowercase hex digits, most significant first. Only hex
// digits follow the prefix, so the id stays a valid object path.
std::string TrackIdOf(std::string_view path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string id = "/org/vorkalin/vorkalin/track/t";
    for (int shift = 60; shift >= 0; shift -= 4)
        id += digits[(hash >> shift) & 0xF];
    return id;
}

// Yields one command for each flag that must change. Example: RepeatOne and Repeat both on with
// "None" gives MenuRepeatOne then MenuRepeat. "Track" leaves Repeat as it is. "Playlist" turns
// RepeatOne off.
std::vector<int> LoopStatusCommands(const TBinaryConfig& config, std::string_view status) {
    const bool repeatOne = config.RepeatOne != 0;
    const bool repeat = config.Repeat != 0;
    bool wantOne = false;
    bool wantRepeat = repeat;
    if (status == "Track") {
        wantOne = true;
    } else if (status == "Playlist") {
        wantRepeat = true;
    } else if (status == "None") {
        wantRepeat = false;
    } else {
        return {};
    }
    std::vector<int> commands;
    if (wantOne != repeatOne)
        commands.push_back(cmd::MenuRepeatOne);
    if (wantRepeat != repeat)
        commands.push_back(cmd::MenuRepeat);
    return commands;
}

std::vector<int> ShuffleCommands(const TBinaryConfig& config, bool shuffle) {
    const bool on = config.Shuffle != 0;
    if (shuffle == on)
        return {};
    // Shuffle off is reached through MenuForward, not through a second shuffle command.
    return {shuffle ? cmd::MenuShuffle : cmd::MenuForward};
}

// Example: 0.5 gives 32, and 0.01 gives lround(0.64) = 1.
int VolumeFromMpris(double volume) {
    if (!(volume > 0))
        return 0; // also NaN
    if (volume >= 1)
        return kFullVolume;
    return static_cast<int>(std::lround(volume * kFullVolume));
}
