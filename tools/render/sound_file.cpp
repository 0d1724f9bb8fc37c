/*
 * Writes rendered samples through libsndfile into a pending file that becomes the real output only
 * on Commit. Open picks FLAC or WAV from the path's ending and sets the sample format, Write
 * converts and writes each block, and Commit closes the sound file before committing the pending
 * one. Any failure records its reason through Fail and discards both.
 */
#include "render/sound_file.h"

#include <string_view>

SoundFileWriter::~SoundFileWriter() {
    Discard();
}

// Compares the last five characters without regard to ASCII case, e.g. "Song.FLAC" is FLAC; a path
// that is exactly ".flac" also counts.
bool SoundFileWriter::IsFlacPath(const std::string& path) {
    constexpr std::string_view kFlac = ".flac";
    if (path.size() < kFlac.size())
        return false;
    const std::string_view end = std::string_view(path).substr(path.size() - kFlac.size());
    for (std::size_t i = 0; i < kFlac.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
        if (c != kFlac[i])
            return false;
    }
    return true;
}

bool SoundFileWriter::Open(const std::string& path, const OutputFormat& format) {
    Discard();
    Format = format;
    Flac = IsFlacPath(path);
    if (!Pending.Open(path))
        return Fail(Pending.Error());

    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    // 8-bit WAV stores the unsigned bytes as rendered; 8-bit FLAC stores signed samples, so Write
    // widens and re-centres them.
    const int subtype = !format.eightBit ? SF_FORMAT_PCM_16
                        : Flac           ? SF_FORMAT_PCM_S8
                                         : SF_FORMAT_PCM_U8;
    info.format = (Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | subtype;
    // SF_FALSE leaves the descriptor open when libsndfile closes, since Pending owns it and still
    // has to commit or discard it.
    File = ::sf_open_fd(Pending.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (File == nullptr)
        return Fail(::sf_strerror(nullptr));
    return true;
}

bool SoundFileWriter::Write(const std::uint8_t* samples, std::size_t frames) {
    if (File == nullptr)
        return Fail("the file is not open");
    const auto count = static_cast<sf_count_t>(frames);
    sf_count_t written = 0;
    if (!Format.eightBit) {
        written = ::sf_writef_short(File, reinterpret_cast<const short*>(samples), count);
    } else if (!Flac) {
        // The bytes go in unchanged; sf_write_raw counts bytes, so the result is divided back into
        // frames.
        written = ::sf_write_raw(File, samples, count * Format.channels) / Format.channels;
    } else {
        // libsndfile stores the top 8 bits of each 16-bit value as the signed 8-bit sample.
        const std::size_t n = frames * static_cast<std::size_t>(Format.channels);
        Widened.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            Widened[i] = static_cast<std::int16_t>((samples[i] - 128) * 256);
        written = ::sf_writef_short(File, Widened.data(), count);
    }
    if (written != count)
        return Fail(::sf_strerror(File));
    return true;
}

bool SoundFileWriter::Commit() {
    if (File == nullptr)
        return Fail("the file is not open");
    // File is cleared before the result is checked, so that Fail's Discard does not close it a
    // second time.
    const int closed = ::sf_close(File);
    File = nullptr;
    if (closed != 0)
        return Fail(::sf_error_number(closed));
    if (!Pending.Commit())
        return Fail(Pending.Error());
    return true;
}

bool SoundFileWriter::Fail(std::string why) {
    Why = std::move(why);
    Discard();
    return false;
}

void SoundFileWriter::Discard() {
    if (File != nullptr)
        ::sf_close(File);
    File = nullptr;
    Pending.Discard();
}
