#include "xm_writer.h"

#include <algorithm>

namespace xm {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put8(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void Put16(Bytes& out, unsigned value) {
    Put8(out, static_cast<int>(value & 0xFF));
    Put8(out, static_cast<int>((value >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Set16(Bytes& out, std::size_t at, unsigned value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The text in a field of `size` bytes, cut or padded with NUL.
void PutText(Bytes& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        Put8(out, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

void PutZeros(Bytes& out, std::size_t count) {
    out.insert(out.end(), count, 0);
}

// A cell in the packed form: a flag byte 0x80 + which fields follow, unless all five are there,
// which the plain form writes in as many bytes.
void PutCell(Bytes& out, const Cell& cell) {
    const int note = std::clamp(cell.note, 0, kKeyOff);
    const int instrument = std::clamp(cell.instrument, 0, 128);
    const int volume = std::clamp(cell.volume, 0, 0xFF);
    const int effect = std::clamp(cell.effect, 0, 35);
    const int param = std::clamp(cell.param, 0, 0xFF);
    const int mask = (note ? 1 : 0) | (instrument ? 2 : 0) | (volume ? 4 : 0) | (effect ? 8 : 0) |
                     (param ? 16 : 0);
    if (mask != 31)
        Put8(out, 0x80 | mask);
    if (note)
        Put8(out, note);
    if (instrument)
        Put8(out, instrument);
    if (volume)
        Put8(out, volume);
    if (effect)
        Put8(out, effect);
    if (param)
        Put8(out, param);
}

void PutEnvelopePoints(Bytes& out, const Envelope& envelope) {
    for (std::size_t i = 0; i < 12; ++i) {
        if (i < envelope.points.size()) {
            Put16(out, static_cast<unsigned>(std::clamp(envelope.points[i].tick, 0, 0xFFFF)));
            Put16(out, static_cast<unsigned>(std::clamp(envelope.points[i].value, 0, 64)));
        } else {
            Put32(out, 0);
        }
    }
}

void PutInstrument(Bytes& out, const Instrument& ins) {
    const Sample& s = ins.sample;
    const std::size_t points = std::min<std::size_t>(ins.volumeEnvelope.points.size(), 12);
    const bool sustain = ins.volumeEnvelope.sustainPoint >= 0 &&
                         static_cast<std::size_t>(ins.volumeEnvelope.sustainPoint) < points;

    Put32(out, 263); // instrument header size, up to the sample headers
    PutText(out, ins.name, 22);
    Put8(out, 0);      // type
    Put16(out, 1);     // one sample
    Put32(out, 40);    // sample header size
    PutZeros(out, 96); // every note plays sample 0
    PutEnvelopePoints(out, ins.volumeEnvelope);
    PutZeros(out, 48); // panning envelope, off
    Put8(out, static_cast<int>(points));
    Put8(out, 0); // panning envelope points
    Put8(out, sustain ? ins.volumeEnvelope.sustainPoint : 0);
    Put8(out, 0); // volume loop start
    Put8(out, 0); // volume loop end
    Put8(out, 0); // panning sustain
    Put8(out, 0); // panning loop start
    Put8(out, 0); // panning loop end
    Put8(out, (points > 0 ? 1 : 0) | (points > 0 && sustain ? 2 : 0));
    Put8(out, 0); // panning envelope type
    Put8(out, ins.vibratoType);
    Put8(out, ins.vibratoSweep);
    Put8(out, ins.vibratoDepth);
    Put8(out, ins.vibratoRate);
    Put16(out, static_cast<unsigned>(std::clamp(ins.fadeout, 0, 0xFFF)));
    PutZeros(out, 22);

    // Lengths and loop points count bytes: two per 16-bit frame.
    const std::size_t frames = s.data.size();
    const std::size_t loopStart = std::min(s.loopStart, frames);
    const std::size_t loopLength = std::min(s.loopLength, frames - loopStart);
    Put32(out, static_cast<std::uint32_t>(frames * 2));
    Put32(out, static_cast<std::uint32_t>(loopLength ? loopStart * 2 : 0));
    Put32(out, static_cast<std::uint32_t>(loopLength * 2));
    Put8(out, std::clamp(s.volume, 0, 64));
    Put8(out, std::clamp(s.finetune, -128, 127));
    Put8(out, 0x10 | (loopLength ? 1 : 0)); // 16-bit; forward loop or none
    Put8(out, std::clamp(s.panning, 0, 255));
    Put8(out, std::clamp(s.relativeNote, -96, 95));
    Put8(out, 0); // delta-coded data
    PutText(out, ins.name, 22);

    std::int16_t previous = 0;
    for (std::int16_t value : s.data) {
        Put16(out, static_cast<std::uint16_t>(value - previous));
        previous = value;
    }
}

} // namespace

std::vector<std::uint8_t> Write(const Song& song) {
    const int channels = std::clamp(song.channels, 1, 32);
    Bytes out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, song.title, 20);
    Put8(out, 0x1A);
    PutText(out, song.tracker, 20);
    Put16(out, 0x0104);
    Put32(out, 276); // header size from here on
    Put16(out, static_cast<unsigned>(std::min<std::size_t>(song.orders.size(), 256)));
    Put16(out, static_cast<unsigned>(song.restartPosition));
    Put16(out, static_cast<unsigned>(channels));
    Put16(out, static_cast<unsigned>(song.patterns.size()));
    Put16(out, static_cast<unsigned>(song.instruments.size()));
    Put16(out, 1); // linear frequency table
    Put16(out, static_cast<unsigned>(song.speed));
    Put16(out, static_cast<unsigned>(song.tempo));
    for (std::size_t i = 0; i < 256; ++i)
        Put8(out, i < song.orders.size() ? song.orders[i] : 0);

    for (const Pattern& pattern : song.patterns) {
        Put32(out, 9); // pattern header size
        Put8(out, 0);  // packing type
        Put16(out, static_cast<unsigned>(pattern.rows));
        const std::size_t sizeAt = out.size();
        Put16(out, 0); // packed size, set below
        for (int row = 0; row < pattern.rows; ++row) {
            for (int c = 0; c < channels; ++c) {
                PutCell(out, c < pattern.channels ? pattern.At(row, c) : Cell{});
            }
        }
        Set16(out, sizeAt, static_cast<unsigned>(out.size() - sizeAt - 2));
    }

    for (const Instrument& ins : song.instruments)
        PutInstrument(out, ins);
    return out;
}

} // namespace xm
