/*
 * Chooses and drives the desktop's sound output: a PulseOutput stream when SDL_AUDIODRIVER is
 * unset, empty or names PulseAudio, otherwise (or when that stream fails to open) an SDL device,
 * and SDL's dummy driver when no real device opens. Open closes first, so at most one of Pulse_
 * and Device_ is set, and Pause, Close, IsOpen, Failed and BufferFrames act on whichever it is.
 * The SDL audio subsystem starts on the first SDL open and stays started across Close; a failed
 * open and the destructor stop it.
 */
#include "sound/system_output.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether to try the own PulseAudio output first: unless SDL_AUDIODRIVER names another of SDL's
// drivers.
bool WantsPulseOutput() {
    // An unset or empty variable counts as no choice, so PulseAudio is tried first; both "pulse"
    // and "pulseaudio" select it.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
           std::strcmp(driver, "pulse") == 0;
}

int SdlFramesFor(int rate) {
    // Keeps each buffer near 23 ms: 1024 frames at 44100 Hz, 512 at 22050 Hz, 256 at 11025 Hz.
    return rate >= 32000 ? 1024 : rate >= 16000 ? 512 : 256;
}

} // namespace

SystemOutput::~SystemOutput() {
    // The device is closed while the subsystem still runs; only then is the subsystem stopped.
    Close();
    StopAudioSubsystem();
}

bool SystemOutput::Open(const OutputFormat& format, FillFunction fill, void* context, bool paused,
                        std::string& reason) {
    // Closing first waits for the previous fill function to return, so it is never called again
    // once this open begins.
    Close();
    if (WantsPulseOutput()) {
        auto pulse = std::make_unique<PulseOutput>();
        if (pulse->Open(format, fill, context, paused, reason)) {
            Pulse_ = std::move(pulse);
            return true;
        }
        // No sound server: SDL tries its other drivers (ALSA, say), then its dummy.
    }
    return OpenSdl(format, fill, context, paused, reason);
}

bool SystemOutput::OpenSdl(const OutputFormat& format, FillFunction fill, void* context,
                           bool paused, std::string& reason) {
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.eightBit ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(SdlFramesFor(format.rate));
    want.callback = fill;
    want.userdata = context;
    SDL_AudioSpec have{};
    auto open = [&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); };

    // A subsystem that cannot start counts as a failed open, so the dummy fallback below handles
    // both cases.
    Device_ = StartAudioSubsystem() ? open() : 0;
    if (Device_ == 0) {
        // Copied now because the SDL calls that follow overwrite SDL's error text.
        const std::string why = SDL_GetError();
        StopAudioSubsystem();
        // The driver is chosen when the subsystem starts; the hint goes right after.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool started = StartAudioSubsystem();
        // The driver was already fixed by the start above, so clearing the hint leaves this device
        // on "dummy" while later starts choose normally again.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        Device_ = started ? open() : 0;
        // Warns once per object, even when several reopens fall back.
        if (!WarnedFallback_) {
            std::fprintf(stderr, "vorkalin: no sound output (%s); playing silently\n", why.c_str());
            WarnedFallback_ = true;
        }
        if (Device_ == 0) {
            reason = SDL_GetError();
            return false;
        }
    }
    SdlFrames_ = have.samples;
    SDL_PauseAudioDevice(Device_, paused ? 1 : 0);
    return true;
}

void SystemOutput::Pause(bool paused) {
    if (Pulse_)
        Pulse_->Pause(paused);
    if (Device_ != 0)
        SDL_PauseAudioDevice(Device_, paused ? 1 : 0);
}

void SystemOutput::Close() {
    if (Pulse_) {
        Pulse_->Close(); // waits until the fill function has returned
        Pulse_.reset();
    }
    if (Device_ != 0) {
        SDL_CloseAudioDevice(Device_); // waits until the callback has returned
        Device_ = 0;
    }
}

bool SystemOutput::IsOpen() const {
    return Pulse_ != nullptr || Device_ != 0;
}

bool SystemOutput::Failed() const {
    // Only the PulseAudio stream reports failure; an SDL device never does.
    return Pulse_ && Pulse_->Failed();
}

int SystemOutput::BufferFrames() const {
    if (Pulse_)
        return Pulse_->BufferFrames();
    // 0 while nothing is open.
    return Device_ != 0 ? SdlFrames_ : 0;
}

bool SystemOutput::StartAudioSubsystem() {
    // AudioStarted_ pairs each successful SDL_InitSubSystem with one SDL_QuitSubSystem in
    // StopAudioSubsystem.
    if (!AudioStarted_)
        AudioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return AudioStarted_;
}

void SystemOutput::StopAudioSubsystem() {
    if (AudioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioStarted_ = false;
    }
}

std::string SystemOutput::VersionString() {
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    return "SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
           std::to_string(sdl.patch) + ", " + PulseOutput::LibraryVersionString();
}

extern "C" AudioOutput* VorkalinMakeSystemOutput() {
    return new SystemOutput();
}

extern "C" const char* VorkalinOutputVersion() {
    // Built once on the first call, so the returned pointer stays valid for the rest of the
    // program.
    static const std::string version = SystemOutput::VersionString();
    return version.c_str();
}
