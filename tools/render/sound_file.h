#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "platform/pending_file.h"
#include "sound/render_path.h"

// A sound file written with libsndfile, which appears at its path only once it is complete.
//
// The samples go to a PendingFile (see platform/pending_file.h) that Commit puts in place of the
// file at the path: where the symbolic links the path names lead (the links stay), and only over
// a regular file (a device, FIFO, socket or folder there is refused at Open, with that reason).
// Until then the path is untouched; a writer destroyed without Commit, or whose Commit failed,
// leaves nothing behind. A new file gets mode 0666 minus the umask, a replaced one keeps its mode.
//
// The container is FLAC when the path ends in ".flac" (in any case), otherwise WAV. The samples
// come as RenderPath makes them: signed 16-bit in native byte order, or unsigned 8-bit with
// silence at 0x80. WAV keeps 8-bit samples unsigned (its own 8-bit form); FLAC has only signed
// 8-bit samples, so each is stored minus 128, which a reader turns back into the same sound.
class SoundFileWriter {
public:
    SoundFileWriter() = default;
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // True when a file at `path` is written as FLAC.
    static bool IsFlacPath(const std::string& path);

    // Creates the temporary file for a sound file at `path` holding samples in `format` (its
    // rate, channels and sample size). False when it could not; Error() says why.
    bool Open(const std::string& path, const OutputFormat& format);
    // Appends `frames` frames (frames * format.BytesPerFrame() bytes; 16-bit samples aligned as
    // std::int16_t). False when writing failed; Error() says why, and nothing is left behind.
    bool Write(const std::uint8_t* samples, std::size_t frames);
    // Completes the file and puts it in place. False when that failed; Error() says why, and
    // nothing is left behind.
    bool Commit();

    // The temporary file's path while it has a name (only on file systems that cannot make
    // unnamed files, from Open until Commit, a failure or the writer's end), else empty: the file a
    // signal handler must remove when the process ends before Commit.
    const std::string& TemporaryPath() const { return Pending.TemporaryPath(); }
    // Why the last operation failed, in one short phrase.
    const std::string& Error() const { return Why; }

private:
    bool Fail(std::string why);
    void Discard();

    OutputFormat Format;
    bool Flac = false;
    PendingFile Pending;
    SNDFILE* File = nullptr;
    std::vector<std::int16_t> Widened; // 8-bit samples on their way to FLAC
    std::string Why;
};
