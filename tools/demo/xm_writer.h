#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small writer of extended modules (.xm, version 1.04) for the demo song: one sample per
// instrument, 16-bit sample data, volume envelopes, automatic vibrato and the full cell of the
// pattern data (note, instrument, volume column, effect and parameter). It checks nothing beyond
// cutting values to their fields; the caller builds a sensible song.
namespace xm {

// Notes count semitones from 1 (C-0) to 96 (B-7); C-4 (49) plays a sample with relative note 0
// at 8363 Hz. kKeyOff releases the note that sounds in the channel.
constexpr int kNoNote = 0;
constexpr int kKeyOff = 97;

// Volume column values: 0x10 + 0..64 sets the volume.
constexpr int VolumeColumn(int volume) {
    return 0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume);
}

struct Cell {
    int note = kNoNote;
    int instrument = 0; // 1-based; 0 = none
    int volume = 0;     // volume column byte; 0 = empty
    int effect = 0;     // effect command 0x0..0x23
    int param = 0;      // effect parameter
};

struct Pattern {
    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount),
          cells(static_cast<std::size_t>(rowCount * channelCount)) {}

    Cell& At(int row, int channel) {
        return cells[static_cast<std::size_t>(row * channels + channel)];
    }
    const Cell& At(int row, int channel) const {
        return cells[static_cast<std::size_t>(row * channels + channel)];
    }

    int rows;
    int channels;
    std::vector<Cell> cells; // row by row
};

// A point of an envelope: x in ticks from the note's start, y from 0 to 64.
struct EnvelopePoint {
    int tick = 0;
    int value = 0;
};

// Up to 12 points; an empty envelope is off. Sustain holds at that point until the key is
// released; -1 means none.
struct Envelope {
    std::vector<EnvelopePoint> points;
    int sustainPoint = -1;
};

struct Sample {
    std::vector<std::int16_t> data; // signed 16-bit
    // A forward loop over [loopStart, loopStart + loopLength) in sample frames; none when the
    // length is 0.
    std::size_t loopStart = 0;
    std::size_t loopLength = 0;
    int volume = 64;      // 0..64
    int finetune = 0;     // -128..127, 1/128 semitone
    int panning = 128;    // 0 (left) ..255 (right)
    int relativeNote = 0; // semitones added to every note
};

struct Instrument {
    std::string name; // up to 22 bytes
    Sample sample;
    Envelope volumeEnvelope;
    int fadeout = 0; // volume taken away per tick after the key is released, of 32768
    // Automatic vibrato: type (0 sine), sweep (ticks to full depth), depth and rate.
    int vibratoType = 0;
    int vibratoSweep = 0;
    int vibratoDepth = 0;
    int vibratoRate = 0;
};

struct Song {
    std::string title;   // up to 20 bytes
    std::string tracker; // up to 20 bytes
    int channels = 4;    // 2..32; the trackers of the format want an even count
    int speed = 6;       // ticks per row
    int tempo = 125;     // beats per minute
    int restartPosition = 0;
    std::vector<int> orders; // pattern numbers in play order
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// The bytes of the .xm file.
std::vector<std::uint8_t> Write(const Song& song);

} // namespace xm
