#pragma once

#include <cstdint>
#include <string>

#include "sound/render_path.h"

// A sound device that pulls the rendered sound from a fill function on a thread of its own.
//
// Threads: the operations are called from one thread at a time and never from the fill
// function; Close (and the destructor) return only once the fill function runs no more.
class AudioOutput {
public:
    // Writes `length` bytes of sound (whole frames of the opened format) at `stream`.
    using FillFunction = void (*)(void* context, std::uint8_t* stream, int length);

    virtual ~AudioOutput() = default;

    // Opens the device in the format's rate, channels and sample size and starts pulling (held
    // while `paused`). False with the reason when no device could be opened; nothing is open
    // then.
    virtual bool Open(const OutputFormat& format, FillFunction fill, void* context, bool paused,
                      std::string& reason) = 0;
    // Holds or releases the device.
    virtual void Pause(bool paused) = 0;
    // Closes the device. Nothing happens when nothing is open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the device stopped working after Open (a sound server went away, say): it plays
    // nothing any more and should be closed and opened again.
    virtual bool Failed() const = 0;
    // The frames the device holds ahead of the loudspeaker: a change to what the fill function
    // writes is heard after about this many frames. 0 when nothing is open.
    virtual int BufferFrames() const = 0;
};

// The program's sound output lives in a shared library of its own, libvorkalin-output.so, which
// the sound library opens at the first play: a program that never plays does not load the
// sound systems' libraries. It exports these two functions.
extern "C" {
// The output for this desktop (see SystemOutput); the caller owns it.
AudioOutput* VorkalinMakeSystemOutput();
// The names and versions of what puts the sound out, e.g. "SDL 2.26.5, PulseAudio 16.1".
const char* VorkalinOutputVersion();
}
