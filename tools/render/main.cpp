// vorkalin-render [options] INPUT OUTPUT: renders a module into a WAV or FLAC file exactly as the
// player plays it (see render_options.h for the options, sound/module_play.h for the play and
// sound_file.h for the file). Exit status: 0 written, 1 the input cannot be loaded or the output
// cannot be written, 2 a bad option or value, or an output that is the input file. A render ended
// by SIGINT, SIGTERM or SIGHUP removes its temporary file before the signal ends the program.

#include "modinfo/report.h"
#include "platform/whole_file.h"
#include "render/render_options.h"
#include "render/sound_file.h"
#include "sound/module_play.h"
#include "sound/openmpt_sound_library.h"
#include "sound/render_path.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

constexpr std::size_t kBlockFrames = 8192;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The temporary output file, for the signal handler to remove.
char gTempPath[4096];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTempAndDie(int signal) {
    if (gTempPath[0] != '\0')
        ::unlink(gTempPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Keeps the cleanup signals away while the temporary file comes into being or is renamed, so that
// gTempPath always names what exists.
class SignalGuard {
public:
    SignalGuard() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kCleanupSignals)
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &Old);
    }
    ~SignalGuard() { sigprocmask(SIG_SETMASK, &Old, nullptr); }

private:
    sigset_t Old;
};

void RecordTempPath(const std::string& path) {
    const std::size_t n = std::min(path.size(), sizeof gTempPath - 1);
    std::memcpy(gTempPath, path.data(), n);
    gTempPath[n] = '\0';
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "vorkalin-render: %s\n", message.c_str());
    return status;
}

// The progress line on standard error, drawn over itself; only when that is a terminal.
class Progress {
public:
    Progress(double estimatedSeconds, int rate)
        : Shown(::isatty(STDERR_FILENO) == 1), Estimate(estimatedSeconds), Rate(rate),
          Start(Clock::now()), Last(Start) {}

    void Update(std::uint64_t frames) {
        if (!Shown)
            return;
        const auto now = Clock::now();
        if (now - Last < std::chrono::milliseconds(250))
            return;
        Last = now;
        Draw(frames, now, false);
    }

    void Finish(std::uint64_t frames) {
        if (Shown)
            Draw(frames, Clock::now(), true);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Draw(std::uint64_t frames, Clock::time_point now, bool final) const {
        const double seconds = static_cast<double>(frames) / Rate;
        char percent[8] = " --%";
        if (final) {
            std::snprintf(percent, sizeof percent, "100%%");
        } else if (Estimate > 0.0) {
            const double p = std::min(99.0, std::floor(100.0 * seconds / Estimate));
            std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(p));
        }
        const double elapsed = std::chrono::duration<double>(now - Start).count();
        const double speed = seconds / std::max(elapsed, 1e-6);
        std::fprintf(stderr, "\r%s  %.1f s rendered, %.1fx real time   %s", percent, seconds, speed,
                     final ? "\n" : "");
        std::fflush(stderr);
    }

    bool Shown;
    double Estimate;
    int Rate;
    Clock::time_point Start;
    Clock::time_point Last;
};

// libopenmpt's estimate of the whole render's length in seconds: the rest of the song from the
// entry `play` starts at, plus the whole song for every further pass; 0 when it has none.
double EstimatedSeconds(const ModulePlay& play, int repeat) {
    double song = play.SongSeconds();
    if (!std::isfinite(song) || song < 0.0)
        song = 0.0;
    const double start = play.Status().seconds;
    const double first = std::isfinite(start) ? std::max(song - start, 0.0) : song;
    return first + song * std::max(repeat, 0);
}

int Run(const RenderOptions& options) {
    const std::string input = TerminalText(options.input);
    const std::string output = TerminalText(options.output);

    std::optional<ModulePlay> play;
    {
        WholeFile file = ReadWholeFile(options.input, kMaxModuleFileBytes);
        if (!file.Ok())
            return Fail(kExitFailed, input + ": " + file.Reason());
        try {
            play.emplace(file.bytes);
        } catch (const openmpt::exception&) {
            return Fail(kExitFailed, input +
                                         ": not a module the sound library can load (damaged or "
                                         "unknown format)");
        }
    }
    if (!play->SetPosition(options.from)) {
        const int length = play->SongLength();
        const std::string entries = length == 0 ? "no arrangement entries"
                                    : length == 1
                                        ? "1 arrangement entry (0)"
                                        : std::to_string(length) + " arrangement entries (0 to " +
                                              std::to_string(length - 1) + ")";
        return Fail(kExitUsage,
                    "--from " + std::to_string(options.from) + ": " + input + " has " + entries);
    }
    // Every further pass starts at entry 0, as the player restarts a song that ended.
    play->SetOutput(options.format);
    play->SetEndRule(0, static_cast<std::uint32_t>(std::max(options.repeat, 0)));
    const double estimate = EstimatedSeconds(*play, options.repeat);

    // The input was read whole, so a rename over it would succeed and lose the module.
    struct stat in {
    }, out{};
    if (::stat(options.input.c_str(), &in) == 0 && ::stat(options.output.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        return Fail(kExitUsage, output + ": is the INPUT file itself");
    }

    SoundFileWriter writer;
    {
        SignalGuard guard;
        if (!writer.Open(options.output, options.format))
            return Fail(kExitFailed, output + ": cannot write: " + writer.Error());
        RecordTempPath(writer.TemporaryPath());
    }

    const OutputFormat& format = options.format;
    const auto limitFrames = static_cast<std::uint64_t>(kDurationHardCapSeconds) *
                             static_cast<std::uint64_t>(format.rate);
    // int16_t elements keep the block aligned for 16-bit samples; 8-bit ones use half of it.
    std::vector<std::int16_t> block(kBlockFrames * static_cast<std::size_t>(format.channels));
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    Progress progress(estimate, format.rate);
    std::uint64_t frames = 0;
    try {
        while (!play->Ended() && frames < limitFrames) {
            const auto ask = static_cast<std::size_t>(
                std::min<std::uint64_t>(kBlockFrames, limitFrames - frames));
            const std::size_t got = play->Render(ask, bytes);
            if (got > 0 && !writer.Write(bytes, got)) {
                gTempPath[0] = '\0';
                return Fail(kExitFailed, output + ": cannot write: " + writer.Error());
            }
            frames += got;
            progress.Update(frames);
        }
    } catch (const openmpt::exception& e) {
        return Fail(kExitFailed, input + ": rendering failed: " + TerminalText(e.what()));
    }
    progress.Finish(frames);

    {
        SignalGuard guard;
        const bool committed = writer.Commit();
        gTempPath[0] = '\0';
        if (!committed)
            return Fail(kExitFailed, output + ": cannot write: " + writer.Error());
    }
    if (!play->Ended()) {
        std::fprintf(stderr,
                     "vorkalin-render: %s: stopped after %.0f s of sound; the song goes on\n",
                     input.c_str(), kDurationHardCapSeconds);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseRenderCommandLine(argc - 1, argv + 1);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::fputs(RenderHelpText(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return Fail(kExitUsage, error->message);

    for (const int s : kCleanupSignals)
        std::signal(s, RemoveTempAndDie);
    try {
        return Run(std::get<RenderOptions>(parsed));
    } catch (const std::bad_alloc&) {
        return Fail(kExitFailed, "out of memory");
    }
}
