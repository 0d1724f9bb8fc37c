#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio_output.h"
#include "sound/pulse_output.h"

// The sound output for the desktop the program runs on: a stream on the user's PulseAudio server
// (PulseOutput) unless SDL_AUDIODRIVER names one of SDL's drivers other than "pulseaudio" (the
// tests name "dummy" or "disk"); without a server, SDL's own choice of driver (ALSA, say); when
// SDL cannot open a device either, SDL's "dummy" driver, which consumes sound in real time, with
// one line on standard error the first time.
//
// SDL's device pulls buffers of 1024 frames at 32 kHz and more (512 at 16 kHz and more, else
// 256) on SDL's audio thread; PulseOutput states its own. Threads as AudioOutput says.
class SystemOutput final : public AudioOutput {
public:
    SystemOutput() = default;
    ~SystemOutput() override;
    SystemOutput(const SystemOutput&) = delete;
    SystemOutput& operator=(const SystemOutput&) = delete;

    bool Open(const OutputFormat& format, FillFunction fill, void* context, bool paused,
              std::string& reason) override;
    void Pause(bool paused) override;
    void Close() override;
    bool IsOpen() const override;
    bool Failed() const override;
    int BufferFrames() const override;

    // "SDL <version>, PulseAudio <version>" of the libraries in use.
    static std::string VersionString();

private:
    bool OpenSdl(const OutputFormat& format, FillFunction fill, void* context, bool paused,
                 std::string& reason);
    bool StartAudioSubsystem();
    void StopAudioSubsystem();

    std::unique_ptr<PulseOutput> Pulse_;
    std::uint32_t Device_ = 0; // SDL's device, when SDL puts the sound out
    int SdlFrames_ = 0;
    bool AudioStarted_ = false;
    bool WarnedFallback_ = false;
};
