/*
 * Computes the demo's sounds as double-precision signals and passes each to Normalised, which
 * scales it to a fixed peak and rounds it to 16-bit frames. Harmonics builds the four looped
 * cycles from an amplitude for each harmonic. The drums are computed frame by frame at kDrumRate
 * under exponential decays, and FadeTail then silences their ends. Each drum makes its own Noise,
 * so a hit repeats the same noise on every call.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.9 * 32767.0;

// Scales the signal so that its largest magnitude is kPeak and rounds it to 16 bits.
Wave Normalised(const std::vector<double>& signal) {
    double peak = 0.0;
    for (double v : signal)
        peak = std::max(peak, std::abs(v));
    // A silent or empty signal gets gain 0, so every frame stays 0 instead of the code dividing by
    // zero.
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    Wave wave(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        wave[i] = static_cast<std::int16_t>(std::lround(signal[i] * gain));
    }
    return wave;
}

// One cycle as a sum of sine harmonics 1..count with the given amplitudes, rotated so that it
// starts where it rises through zero: a note then starts without a click.
std::vector<double> Harmonics(int count, const std::function<double(int)>& amplitude) {
    std::vector<double> cycle(kCycleFrames, 0.0);
    // The bound n < 64 keeps each harmonic below half the cycle's 128 frames, so none aliases. A
    // count of 40 uses harmonics 1 to 40, and any count above 63 stops at 63.
    for (int n = 1; n <= count && n < kCycleFrames / 2; ++n) {
        const double a = amplitude(n);
        for (int i = 0; i < kCycleFrames; ++i) {
            cycle[static_cast<std::size_t>(i)] += a * std::sin(2.0 * kPi * n * i / kCycleFrames);
        }
    }
    std::size_t start = 0;
    // This searches for the rising frame nearest zero. A frame qualifies when the next one is
    // larger, with the search wrapping from the last frame to the first.
    double best = 1e300;
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        const double next = cycle[(i + 1) % cycle.size()];
        if (next > cycle[i] && std::abs(cycle[i]) < best) {
            best = std::abs(cycle[i]);
            start = i;
        }
    }
    std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(start), cycle.end());
    return cycle;
}

// White noise from a fixed seed (xorshift32), in -1..1.
class Noise {
public:
    double Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        // State spans 0 to 2^32 - 1, and dividing by 2^31 gives 0 up to almost 2. The shift then
        // gives -1 up to almost 1, with 2^31 mapping to 0.
        return static_cast<double>(State) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t State = 0x9E3779B9u;
};

std::size_t Frames(double seconds) {
    // This truncates: 0.42 s gives 0.42 * 33452 = 14049.84, which becomes 14049 frames.
    return static_cast<std::size_t>(seconds * kDrumRate);
}

// Fades the last `seconds` of the signal out linearly, so that it ends at silence.
void FadeTail(std::vector<double>& signal, double seconds) {
    const std::size_t n = std::min(signal.size(), Frames(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        // Frame i from the end is scaled by i / n, so the last frame becomes 0 and the scale rises
        // towards 1 at n frames from the end.
        signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
    }
}

} // namespace

Wave SoftPulseCycle() {
    constexpr double duty = 0.35;
    return Normalised(Harmonics(24, [](int n) {
        // Harmonic 7 is halved, since 1 / (1 + 1) = 0.5, and higher harmonics fall off with n
        // squared.
        const double rollOff = 1.0 / (1.0 + (n / 7.0) * (n / 7.0));
        // sin(π n duty) / n follows a pulse's series. With duty 0.35, harmonic 20 gets sin(7π) = 0
        // and drops out.
        return std::sin(kPi * n * duty) / n * rollOff;
    }));
}

Wave TriangleCycle() {
    std::vector<double> cycle = Harmonics(31, [](int n) {
        if (n % 2 == 0)
            return 0.0;
        // Only odd harmonics sound, alternating in sign with 1/n²: n = 1 gives 1, n = 3 gives -1/9
        // and n = 5 gives 1/25.
        return ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (static_cast<double>(n) * n);
    });
    double peak = 0.0;
    for (double v : cycle)
        peak = std::max(peak, std::abs(v));
    for (double& v : cycle)
        v = std::tanh(1.8 * v / peak);
    return Normalised(cycle);
}

Wave GlassCycle() {
    return Normalised(Harmonics(5, [](int n) {
        switch (n) {
        case 1:
            return 1.0;
        case 2:
            return 0.3;
        case 3:
            return 0.15;
        case 5:
            return 0.06;
        default:
            return 0.0;
        }
    }));
}

Wave WarmSawCycle() {
    return Normalised(Harmonics(40, [](int n) {
        const double rollOff = 1.0 / (1.0 + (n / 4.0) * (n / 4.0));
        return 1.0 / n * rollOff;
    }));
}

Wave Kick() {
    std::vector<double> signal(Frames(0.42));
    Noise noise;
    double phase = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kDrumRate;
        // The frequency starts at 45 + 115 = 160 Hz and falls towards 45 Hz, losing about 63 % of
        // the excess every 35 ms.
        const double frequency = 45.0 + 115.0 * std::exp(-t / 0.035);
        // Adding to the phase each frame keeps the wave continuous while the frequency changes;
        // sin(2πft) with a changing f would jump.
        phase += 2.0 * kPi * frequency / kDrumRate;
        // The attack rises over 1.5 ms, about 50 frames, so the hit does not start with a step.
        const double attack = std::min(1.0, t / 0.0015);
        const double body = std::sin(phase) * std::exp(-t / 0.16) * attack;
        const double click = 0.12 * noise.Next() * std::exp(-t / 0.003);
        signal[i] = body + click;
    }
    FadeTail(signal, 0.03);
    return Normalised(signal);
}

Wave Snare() {
    std::vector<double> signal(Frames(0.3));
    Noise noise;
    double previous = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kDrumRate;
        const double attack = std::min(1.0, t / 0.001);
        const double body = 0.55 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.045) +
                            0.25 * std::sin(2.0 * kPi * 330.0 * t) * std::exp(-t / 0.03);
        const double white = noise.Next();
        const double bright = white - 0.6 * previous; // tilts the noise towards the highs
        previous = white;
        signal[i] = attack * (body + 0.6 * bright * std::exp(-t / 0.085));
    }
    FadeTail(signal, 0.03);
    return Normalised(signal);
}

Wave HiHat() {
    std::vector<double> signal(Frames(0.09));
    Noise noise;
    double previous = 0.0;
    double previousDifference = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kDrumRate;
        const double white = noise.Next();
        const double difference = white - previous; // two differences: mostly the highs
        previous = white;
        const double high = difference - previousDifference;
        previousDifference = difference;
        signal[i] = high * std::exp(-t / 0.022);
    }
    FadeTail(signal, 0.01);
    return Normalised(signal);
}

} // namespace synth
