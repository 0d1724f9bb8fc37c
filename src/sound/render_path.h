#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

// The way from a playing module to the bytes of the sound device: libopenmpt renders float
// samples, which are scaled by the volume, low-pass filtered and converted to the output's
// sample format.

// The format of the sound output and how it is shaped.
struct OutputFormat {
    int rate = 44100;      // frames per second
    int channels = 2;      // 1 (mono) or 2 (interleaved stereo, left first)
    bool eightBit = false; // unsigned 8-bit samples (silence 0x80), else signed 16-bit native
    int filterMode = 0;    // 0 none, 1 less (cut-off at rate / 5), 2 more (rate / 10)
    int volume = 64;       // 0 (silent) to 64 (full)

    std::size_t BytesPerFrame() const {
        return static_cast<std::size_t>(channels) * (eightBit ? 1 : 2);
    }
    bool operator==(const OutputFormat&) const = default;
};

// Renders a module into one output format. Not thread-safe: one thread uses an object at a time.
// The filter keeps its state from one call to the next, so consecutive calls give one
// continuous signal; Reset forgets it.
class RenderPath {
public:
    explicit RenderPath(const OutputFormat& format);

    const OutputFormat& Format() const { return Fmt; }
    // Volume 0 to 64; values outside are clamped. Takes effect at the next Render.
    void SetVolume(int volume);

    // Renders up to `frames` frames of the module's output at `out` (frames * BytesPerFrame()
    // bytes) and returns how many frames libopenmpt delivered; fewer than asked means the song
    // ended, and the bytes after those frames are left as they were. libopenmpt's exceptions
    // pass through.
    std::size_t Render(openmpt::module& module, std::size_t frames, std::uint8_t* out);

    // Clears the filter's memory, as after a pause or a jump.
    void Reset();

    // The frames libopenmpt renders at a time into the path's own float buffer.
    static constexpr std::size_t kChunkFrames = 256;

private:
    // The memory of one channel's 2nd-order Butterworth low-pass (transposed direct form II).
    struct FilterState {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    void Filter(float* samples, std::size_t frames);

    OutputFormat Fmt;
    float Scale = 1.0f; // float to output sample units, with the volume when not filtering
    bool Filtering = false;
    float B0 = 1.0f, B1 = 0.0f, B2 = 0.0f, A1 = 0.0f, A2 = 0.0f;
    float G0 = 1.0f, G1 = 0.0f, G2 = 0.0f; // B0..B2 times the volume
    std::array<FilterState, 2> State{};
    std::array<float, kChunkFrames * 2> Buffer{};
};

// How long a song plays, as MeasureDurationSeconds found it.
struct SongDuration {
    // The seconds rendered: the song's length, or the ceiling when it was reached.
    double seconds = 0.0;
    // True when the song had not ended at the ceiling: it lasts longer than `seconds`.
    bool reachedCeiling = false;
};

// The longest MeasureDurationSeconds renders: 4 hours of sound, a few seconds of CPU time for a
// simple song and about a minute for a busy one, so that no module, however it is built, keeps
// the caller busy for longer.
inline constexpr double kDurationHardCapSeconds = 4 * 60 * 60;

// The ceiling MeasureDurationSeconds uses when its caller gives none, from libopenmpt's own
// estimate of the song's length: one and a half times the estimate plus 60 seconds, at least 600
// seconds and at most kDurationHardCapSeconds, rounded up to whole seconds. The estimate walks
// the same rows the rendering plays, so a song ends well below its ceiling unless it is longer
// than the hard cap; the margin and the 600-second floor absorb an estimate that falls short.
// An estimate that is not a finite number counts as 0.
double DurationCeilingSeconds(double estimatedSeconds);

// Plays the module in `fileBytes` from its first arrangement entry the way the player does
// (stop at the song's end, no repetition), rendering 16-bit stereo at `rate` through RenderPath
// as fast as the CPU allows, and returns the seconds rendered until the song ended: the moment
// at which the player counts its first loop. Rendering stops at `ceilingSeconds` (when not
// given, DurationCeilingSeconds of libopenmpt's estimate; a value above kDurationHardCapSeconds
// counts as that, a negative one as 0), and the result then says that the ceiling was reached.
// Empty when libopenmpt cannot load the bytes, or when `rate` is not positive.
std::optional<SongDuration> MeasureDurationSeconds(std::string_view fileBytes, int rate = 44100,
                                                   std::optional<double> ceilingSeconds = {});
