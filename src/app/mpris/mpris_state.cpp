#include "app/mpris/mpris_state.h"

#include "engine/lp_midas_player.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"

#include <cmath>

namespace {

constexpr int kFullVolume = 64;

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

} // namespace

MprisState ReadMprisState(const lpMIDASPlayer& player, const TBinaryConfig& config) {
    MprisState state;
    const bool playing = player.HasState(psPlaying);
    state.PlaybackStatus = playing ? "Playing" : "Stopped";
    state.LoopStatus = config.RepeatOne != 0 ? "Track" : config.Repeat != 0 ? "Playlist" : "None";
    state.Shuffle = config.Shuffle != 0;
    const int volume = config.Volume;
    state.Volume = volume <= 0 ? 0.0 : volume >= kFullVolume ? 1.0 : volume / double(kFullVolume);

    if (const lpDMM* current = player.GetCurrent(); current != nullptr) {
        state.TrackId = TrackIdOf(current->GetPath());
        const std::string& name = current->GetModuleName();
        state.Title = name.empty() || name == NoTrackInfoName
                          ? std::string(EntryFileName(current->GetPath()))
                          : name;
        state.Url = FileUrlOf(current->GetPath());
        if (player.GetSongSeconds() > 0)
            state.LengthMicros = std::llround(player.GetSongSeconds() * 1e6);
        state.CanPlay = true;
        state.CanPause = true;
        state.CanSeek = playing && state.LengthMicros > 0;
    }
    state.CanGoNext = state.CanGoPrevious = player.GetCount() >= 1;
    return state;
}

std::int64_t PositionMicros(const lpMIDASPlayer& player) {
    const double seconds = player.GetPlaySeconds();
    return seconds > 0 ? std::llround(seconds * 1e6) : 0;
}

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

std::string FileUrlOf(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (IsUnreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 0xF];
        }
    }
    return url;
}

std::optional<std::string> LocalPathOfUrl(std::string_view url) {
    if (!StartsWithNoCase(url, "file:"))
        return std::nullopt;
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#')
            break;
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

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
    return {shuffle ? cmd::MenuShuffle : cmd::MenuForward};
}

int VolumeFromMpris(double volume) {
    if (!(volume > 0))
        return 0; // also NaN
    if (volume >= 1)
        return kFullVolume;
    return static_cast<int>(std::lround(volume * kFullVolume));
}
