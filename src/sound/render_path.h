#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

// The way from a playing module to the bytes of the sound device: libopenmpt renders float
// samples, which are scaled by the volume, low-pass filtered and converted to the output's
// sample format.

// The format of the sound output and how it is shaped.
struct OutputFormat {
    int rate = 44100;        // frames per second
    int channels = 2;        // 1 (mono) or 2 (interleaved stereo, left first)
    bool eightBit = false;   // unsigned 8-bit samples (silence 0x80), else signed 16-bit native
    int filterMode = 0;      // 0 none, 1 less (cut-off at rate / 5), 2 more (rate / 10)
    int volume = 64;         // 0 (silent) to 64 (full)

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

private:
    static constexpr std::size_t kChunkFrames = 256;

    // The memory of one channel's 2nd-order Butterworth low-pass (transposed direct form II).
    struct FilterState {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    void Filter(float* samples, std::size_t frames);

    OutputFormat Fmt;
    float Scale = 1.0f;  // float to output sample units, with the volume when not filtering
    bool Filtering = false;
    float B0 = 1.0f, B1 = 0.0f, B2 = 0.0f, A1 = 0.0f, A2 = 0.0f;
    float G0 = 1.0f, G1 = 0.0f, G2 = 0.0f;  // B0..B2 times the volume
    std::array<FilterState, 2> State{};
    std::array<float, kChunkFrames * 2> Buffer{};
};

// Plays the module in `fileBytes` from its first arrangement entry the way the player does
// (stop at the song's end, no repetition), rendering 16-bit stereo at `rate` through RenderPath
// as fast as the CPU allows, and returns the seconds rendered until the song ended: the moment
// at which the player counts its first loop. Empty when libopenmpt cannot load the bytes.
std::optional<double> MeasureDurationSeconds(const std::vector<std::uint8_t>& fileBytes,
                                             int rate = 44100);
