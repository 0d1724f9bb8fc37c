/*
 * Turns a libopenmpt module's float output into 8- or 16-bit integer frames, optionally through a
 * second-order low-pass filter, and measures how long a song plays. Render reads at most
 * kChunkFrames frames at a time into Buffer and filters them in place, with state carried from
 * call to call. It then scales, clamps and rounds them into the caller's bytes. Volume is applied
 * once, either on the filter's input taps or on the conversion scale. MeasureDurationSeconds
 * renders a play into scratch space up to a ceiling and counts the frames.
 */
#include "sound/render_path.h"

#include "sound/guarded.h"
#include "sound/module_play.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <ostream>
#include <string>

namespace {

// Below this the filter state is inaudible; flushing it keeps denormals out of silence.
constexpr float kDenormalFloor = 1e-20f;

float Flushed(float z) {
    return std::abs(z) < kDenormalFloor ? 0.0f : z;
}

// Scales, clamps and rounds to the nearest integer. The offsets keep the value positive, so
// truncation rounds (half up) without a branch.
void ToS16(const float* in, std::size_t count, float scale, std::uint8_t* out) {
    // The array holds one stereo chunk, so count must not exceed 2 * kChunkFrames. Converting into
    // it and then copying keeps int16 stores off the possibly unaligned out.
    std::array<std::int16_t, 2 * RenderPath::kChunkFrames> converted; // a chunk, at most stereo
    for (std::size_t i = 0; i < count; ++i) {
        const float x = std::clamp(in[i] * scale, -32767.0f, 32767.0f);
        // For example, x = -1.4 gives int(32767.1) - 32768 = -1, and x = 2.6 gives int(32771.1) -
        // 32768 = 3.
        converted[i] = static_cast<std::int16_t>(static_cast<int>(x + 32768.5f) - 32768);
    }
    std::memcpy(out, converted.data(), count * sizeof(std::int16_t));
}

void ToU8(const float* in, std::size_t count, float scale, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const float x = std::clamp(in[i] * scale, -128.0f, 127.0f);
        // The 128 offset makes the sample unsigned and the extra 0.5 rounds half up: -128 gives 0,
        // 0 gives 128 and 127 gives 255.
        out[i] = static_cast<std::uint8_t>(x + 128.5f);
    }
}

} // namespace

RenderPath::RenderPath(const OutputFormat& format) : Fmt(format) {
    // Every channel count other than 1 is rendered as interleaved stereo.
    Fmt.channels = Fmt.channels == 1 ? 1 : 2;
    // w0 = 2π / divisor puts the cut-off at rate / divisor. Mode 1 gives 8820 Hz at 44.1 kHz and
    // mode 2 gives 4410 Hz. Any other mode turns filtering off.
    const int divisor = Fmt.filterMode == 1 ? 5 : Fmt.filterMode == 2 ? 10 : 0;
    Filtering = divisor != 0 && Fmt.rate > 0;
    if (Filtering) {
        const double w0 = 2.0 * std::numbers::pi / divisor; // cut-off rate / divisor
        const double cosW0 = std::cos(w0);
        const double alpha = std::sin(w0) / std::numbers::sqrt2; // sin(w0) / 2Q, Q = 1/sqrt(2)
        const double a0 = 1.0 + alpha;
        // All coefficients are divided by a0, so the recursion needs no division.
        B0 = static_cast<float>((1.0 - cosW0) / 2.0 / a0);
        B1 = static_cast<float>((1.0 - cosW0) / a0);
        B2 = B0;
        A1 = static_cast<float>(-2.0 * cosW0 / a0);
        A2 = static_cast<float>((1.0 - alpha) / a0);
    }
    SetVolume(Fmt.volume);
}

void RenderPath::SetVolume(int volume) {
    // The volume is clamped to 0..64, and 64 is unity gain.
    Fmt.volume = std::clamp(volume, 0, 64);
    const float gain = static_cast<float>(Fmt.volume) / 64.0f;
    // The volume rides on the filter's input taps, or else on the conversion's scale.
    G0 = B0 * gain;
    G1 = B1 * gain;
    G2 = B2 * gain;
    const float full = Fmt.eightBit ? 128.0f : 32767.0f;
    // For example, volume 32 with 16-bit output and no filter gives Scale = 32767 × 0.5 = 16383.5.
    // With the filter on, Scale stays 32767 and G0..G2 carry the 0.5.
    Scale = Filtering ? full : full * gain;
}

void RenderPath::Reset() {
    State = {};
}

void RenderPath::Filter(float* samples, std::size_t frames) {
    if (Fmt.channels == 2) {
        // Both channels in one pass: two independent recursions run side by side.
        float l1 = State[0].z1, l2 = State[0].z2, r1 = State[1].z1, r2 = State[1].z2;
        for (std::size_t i = 0; i < 2 * frames; i += 2) {
            const float xl = samples[i];
            const float xr = samples[i + 1];
            // This is transposed direct form II: l1/l2 and r1/r2 are each channel's two delay
            // states, updated after every output.
            const float yl = G0 * xl + l1;
            const float yr = G0 * xr + r1;
            l1 = G1 * xl - A1 * yl + l2;
            r1 = G1 * xr - A1 * yr + r2;
            l2 = G2 * xl - A2 * yl;
            r2 = G2 * xr - A2 * yr;
            samples[i] = yl;
            samples[i + 1] = yr;
        }
        // Flushing runs once per call, at the end of a chunk, rather than for every sample.
        State[0] = {Flushed(l1), Flushed(l2)};
        State[1] = {Flushed(r1), Flushed(r2)};
    } else {
        float z1 = State[0].z1, z2 = State[0].z2;
        for (std::size_t i = 0; i < frames; ++i) {
            const float x = samples[i];
            const float y = G0 * x + z1;
            z1 = G1 * x - A1 * y + z2;
            z2 = G2 * x - A2 * y;
            samples[i] = y;
        }
        State[0] = {Flushed(z1), Flushed(z2)};
    }
}

std::size_t RenderPath::Render(openmpt::module& module, std::size_t frames, std::uint8_t* out) {
    const auto channels = static_cast<std::size_t>(Fmt.channels);
    const std::size_t frameBytes = Fmt.BytesPerFrame();
    std::size_t done = 0;
    // Each ask is at most kChunkFrames, so Buffer never overflows, and the last ask is the
    // remainder.
    while (done < frames) {
        const std::size_t ask = std::min(kChunkFrames, frames - done);
        const std::size_t got = channels == 2
                                    ? module.read_interleaved_stereo(Fmt.rate, ask, Buffer.data())
                                    : module.read(Fmt.rate, ask, Buffer.data());
        // Only the frames actually read are filtered, so the state never advances over stale
        // buffer contents.
        if (Filtering)
            Filter(Buffer.data(), got);
        if (Fmt.eightBit) {
            ToU8(Buffer.data(), got * channels, Scale, out + done * frameBytes);
        } else {
            ToS16(Buffer.data(), got * channels, Scale, out + done * frameBytes);
        }
        done += got;
        // Fewer frames than asked means the module has ended. The count returned is then below
        // frames, and the rest of out is left unwritten.
        if (got < ask)
            break;
    }
    return done;
}

double DurationCeilingSeconds(double estimatedSeconds) {
    const double estimate = std::isfinite(estimatedSeconds) ? estimatedSeconds : 0.0;
    // An estimate of 200 s gives 360, raised to the 600 s floor. An estimate of 800 s gives 1260,
    // unless the hard cap is lower. A non-finite estimate counts as 0 and so gives 600.
    return std::ceil(std::clamp(estimate * 1.5 + 60.0, 600.0, kDurationHardCapSeconds));
}

std::optional<SongDuration> MeasureDurationSeconds(std::string_view fileBytes, int rate,
                                                   std::optional<double> ceilingSeconds) {
    // With no positive rate there is no frame count to turn into seconds.
    if (rate <= 0)
        return std::nullopt;
    return Guarded(
        [&]() -> std::optional<SongDuration> {
            // The player's own play, which ends at the song's first end.
            ModulePlay play(fileBytes);
            // A fixed stereo 16-bit format at full volume with no filter, so the result depends
            // only on rate.
            play.SetOutput(OutputFormat{rate, 2, false, 0, 64});
            double ceiling =
                ceilingSeconds ? *ceilingSeconds : DurationCeilingSeconds(play.SongSeconds());
            // The negated test also catches NaN, which fails every comparison.
            if (!(ceiling >= 0.0))
                ceiling = 0.0;
            ceiling = std::min(ceiling, kDurationHardCapSeconds);
            const auto ceilingFrames = static_cast<std::uint64_t>(std::ceil(ceiling * rate));

            constexpr std::size_t kBlock = 4096;
            std::vector<std::uint8_t> scratch(kBlock *
                                              OutputFormat{rate, 2, false, 0, 64}.BytesPerFrame());
            std::uint64_t frames = 0;
            // One frame past the ceiling tells a song that goes on from one that ends right there.
            for (;;) {
                const auto ask = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kBlock, ceilingFrames + 1 - frames));
                const std::size_t got = play.Render(ask, scratch.data());
                frames += got;
                if (got < ask)
                    break;
                if (frames > ceilingFrames)
                    return SongDuration{static_cast<double>(ceilingFrames) / rate, true};
            }
            return SongDuration{static_cast<double>(frames) / rate, false};
        },
        std::optional<SongDuration>());
}
