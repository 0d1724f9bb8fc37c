#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/audio_output.h"
#include "sound/render_path.h"

struct pa_mainloop_api;
struct pa_time_event;
struct pa_threaded_mainloop;
struct timeval;
struct pa_context;
struct pa_stream;

// A sound output straight on PulseAudio's client library (also served by PipeWire's PulseAudio
// server), for the desktops that have a sound server.
//
// The stream asks for a target length of BufferFramesFor(rate) frames of sound between the
// program and the loudspeaker (the server's own latency included) and for data whenever half of
// it has played, so the fill function runs about 43 times a second at 44.1 kHz, each time for
// about 1024 frames, and a change to what the fill function writes is heard within one buffer.
// (SDL's PulseAudio path wakes its thread several times per buffer.)
//
// Threads: the stream runs on libpulse's mainloop thread, which calls the fill function with
// the mainloop's lock held. Every operation is called from one thread at a time (the sound
// library's operations' thread) and takes that lock itself; none is called from the fill
// function. Lock order for callers: whatever the caller holds before calling an operation, then
// the mainloop lock, then whatever the fill function takes. Close and the destructor return only
// once the fill function runs no more.
class PulseOutput final : public AudioOutput {
public:
    PulseOutput() = default;
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // The frames of the target length at `rate`: 2048 at 32 kHz and more, 1024 at 16 kHz and
    // more, else 512 (about 46 ms at 44.1 kHz).
    static int BufferFramesFor(int rate);

    // How long Open waits for the server's answers.
    static constexpr unsigned long long kAnswerTimeoutUs = 5'000'000;

    // Connects to the user's sound server (never starting one) and opens a playback stream of
    // the format's rate, channels and sample size, corked when `paused`. False with the reason
    // (no server, a refused stream, no answer within kAnswerTimeoutUs) when that fails; nothing
    // is left open then.
    bool Open(const OutputFormat& format, FillFunction fill, void* context, bool paused,
              std::string& reason) override;
    // Corks or uncorks the stream.
    void Pause(bool paused) override;
    // Ends the stream and the connection. Nothing happens when nothing is open.
    void Close() override;

    bool IsOpen() const override { return Stream_ != nullptr; }
    // Whether the server or the stream failed after Open (the server went away, say): the
    // output plays nothing any more and should be closed and opened again.
    bool Failed() const override;
    // The frames of the stream's target length (0 when nothing is open).
    int BufferFrames() const override { return IsOpen() ? BufferFrames_ : 0; }

    // "PulseAudio <version>" of the client library in use.
    static std::string LibraryVersionString();

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
    // Waits for the connection, then opens the stream and waits until it plays (or fails).
    bool ConnectStream(bool paused, std::string& reason);
    // Waits for the next state change; false with the reason once the deadline has passed.
    bool Wait(std::string& reason);
    static void OnDeadline(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                           void* self);

    pa_threaded_mainloop* Loop_ = nullptr;
    pa_context* Context_ = nullptr;
    pa_stream* Stream_ = nullptr;
    FillFunction Fill_ = nullptr;
    void* FillContext_ = nullptr;
    OutputFormat Format_;
    bool TimedOut_ = false; // the deadline of the Open under way has passed (mainloop lock)
    std::size_t FrameBytes_ = 0;
    int BufferFrames_ = 0;
};
