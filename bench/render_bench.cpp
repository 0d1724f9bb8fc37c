/*
 * Builds a busy 32-channel XM module in memory, loads it into libopenmpt once, and times rendering
 * 20 seconds of it in 1024-frame blocks, both by libopenmpt's own 16-bit stereo read and by
 * RenderPath under two output settings. Each measurement rewinds the module first, and the best of
 * seven rounds per variant is kept. The reported ratio is the slower setting's time divided by the
 * bare time.
 */
#include "render_bench.h"

#include "sound/render_path.h"
#include "support/module_writer.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

namespace mw = module_writer;

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 20 * kRate; // 20 seconds of audio per measurement
constexpr std::size_t kBlock = 1024;        // what the audio callback asks for at 44.1 kHz
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// libopenmpt alone: 16-bit interleaved stereo, as a player without our render path would do it.
double TimeBareRead(openmpt::module& module) {
    std::vector<std::int16_t> buffer(kBlock * 2);
    module.set_position_seconds(0.0);
    const auto start = Clock::now();
    // kFrames is 882,000 and 882,000 / 1024 is about 861.3, so the loop renders 862 blocks,
    // 882,688 frames; both timers use the same count.
    for (std::size_t done = 0; done < kFrames; done += kBlock) {
        module.read_interleaved_stereo(kRate, kBlock, buffer.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeRenderPath(openmpt::module& module, const OutputFormat& format) {
    RenderPath path(format);
    // The buffer holds one block in the path's output format, its size taken from BytesPerFrame,
    // so any channel count or sample width fits.
    std::vector<std::uint8_t> buffer(kBlock * format.BytesPerFrame());
    module.set_position_seconds(0.0);
    const auto start = Clock::now();
    for (std::size_t done = 0; done < kFrames; done += kBlock) {
        path.Render(module, kBlock, buffer.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

std::vector<std::uint8_t> BusyXmModule() {
    mw::ModuleSpec song;
    song.title = "render bench";
    song.channels = 32;
    song.speed = 3;
    song.instruments = {mw::Instrument{"square", mw::Instrument::SquareWave(32)},
                        mw::Instrument{"narrow", mw::Instrument::SquareWave(12, 60)}};
    song.patterns.clear();
    song.orders.clear();
    for (int p = 0; p < 8; ++p) {
        mw::Pattern pattern{64, {}};
        for (int row = 0; row < 64; ++row) {
            for (int ch = 0; ch < song.channels; ++ch) {
                // Notes cycle through 1 to 60 and shift with row, channel and pattern, e.g. row 2,
                // channel 3, pattern 1 gives 1 + (14 + 15 + 3) % 60 = 33; the instrument
                // alternates between 1 and 2 with channel plus row.
                const int note = 1 + (row * 7 + ch * 5 + p * 3) % 60;
                pattern.cells.push_back(mw::Cell{row, ch, note, 1 + (ch + row) % 2});
            }
        }
        song.patterns.push_back(pattern);
        song.orders.push_back(p);
    }
    return mw::WriteXm(song);
}

void RunRenderBench(std::ostream& out) {
    const std::vector<std::uint8_t> bytes = BusyXmModule();
    openmpt::module module(bytes);
    module.set_repeat_count(-1); // loop, so every measurement renders the same amount

    struct Setting {
        const char* name;
        OutputFormat format;
    };
    // The render path with nothing to do, and with every stage of it at work.
    const Setting settings[] = {
        {"16-bit stereo, volume 64, no filter", {kRate, 2, false, 0, 64}},
        {"16-bit stereo, volume 40, filter more", {kRate, 2, false, 2, 40}},
    };

    // Starting at 1e9 seconds means the first measured time always replaces the value in the
    // std::min below.
    double bare = 1e9;
    double path[2] = {1e9, 1e9};
    for (int round = 0; round < kRounds; ++round) {
        bare = std::min(bare, TimeBareRead(module));
        for (int s = 0; s < 2; ++s)
            path[s] = std::min(path[s], TimeRenderPath(module, settings[s].format));
    }

    char line[160];
    out << "Render path against libopenmpt's bare read(), 32-channel module, " << kRate
        << " Hz, 20 s of audio, best of " << kRounds << " rounds:\n";
    std::snprintf(line, sizeof line, "  %-40s %8.4f s\n", "bare read(), 16-bit stereo", bare);
    out << line;
    double worst = 0.0;
    for (int s = 0; s < 2; ++s) {
        std::snprintf(line, sizeof line, "  %-40s %8.4f s  (x%.4f)\n", settings[s].name, path[s],
                      path[s] / bare);
        out << line;
        worst = std::max(worst, path[s] / bare);
    }
    // The figure is the dearer of the two settings.
    std::snprintf(line, sizeof line, "render_overhead_ratio: %.4f\n", worst);
    out << line;
}
