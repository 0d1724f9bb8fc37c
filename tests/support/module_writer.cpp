/*
 * Turns a ModuleSpec into the bytes of a .mod, .s3m or .xm file, and saves such bytes to disk.
 * Write picks WriteMod, WriteS3m or WriteXm, and each one appends the header, order table,
 * patterns and samples in that format's layout through the small Put and Pad helpers. GridOf
 * expands each pattern's sparse cells into a full row-by-channel grid, and for the 64-row formats
 * it ends a short pattern with a break. WriteS3m first reserves its offset and length fields as
 * zeros and fills them in with SetLe16 once the data they point to has been written. Patterns that
 * the order table names but the spec lacks are written as 64 empty rows.
 */
#include "support/module_writer.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace module_writer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps only the low 8 bits, so 256 is stored as 0 and -1 as 0xFF.
void Put8(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
}

// Low byte first: 0x1320 becomes 0x20, 0x13.
void PutLe16(Bytes& out, unsigned value) {
    Put8(out, static_cast<int>(value & 0xFF));
    Put8(out, static_cast<int>((value >> 8) & 0xFF));
}

// Low half first, so 276 becomes 14 01 00 00.
void PutLe32(Bytes& out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// High byte first, as WriteMod's sample fields use: 856 (0x358) becomes 0x03, 0x58.
void PutBe16(Bytes& out, unsigned value) {
    Put8(out, static_cast<int>((value >> 8) & 0xFF));
    Put8(out, static_cast<int>(value & 0xFF));
}

// Overwrites two bytes that were already reserved; `at + 1` must lie inside `out`.
void SetLe16(Bytes& out, std::size_t at, unsigned value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Writes the text's bytes into a field of `size` bytes, cut or padded with NUL.
void PutText(Bytes& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        Put8(out, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// Only grows, with zeros; a size at or below the current one leaves `out` unchanged.
void PadTo(Bytes& out, std::size_t size) {
    if (out.size() < size)
        out.resize(size, 0);
}

// The cells of one pattern as a full grid, with the pattern break that ends a short pattern
// in a 64-row format.
std::vector<Cell> GridOf(const Pattern& pattern, int channels, int fixedRows) {
    // The grid has max(fixedRows, rows) rows; with fixedRows 0 (.xm) that is exactly the pattern's
    // rows. A 4-row pattern in a 64-row format with 4 channels gives 256 cells.
    std::vector<Cell> grid(static_cast<std::size_t>(std::max(fixedRows, pattern.rows)) *
                           static_cast<std::size_t>(channels));
    // Every cell learns its place from its index, so empty cells carry a row and channel too:
    // index 5 with 4 channels is row 1, channel 1.
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i].row = static_cast<int>(i) / channels;
        grid[i].channel = static_cast<int>(i) % channels;
    }
    auto at = [&](int row, int channel) -> Cell& {
        return grid[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(channel)];
    };
    // Cells outside the grid are dropped, and a later cell at the same place replaces an earlier
    // one.
    for (const Cell& cell : pattern.cells) {
        if (cell.row >= 0 && cell.row < static_cast<int>(grid.size()) / channels &&
            cell.channel >= 0 && cell.channel < channels) {
            at(cell.row, cell.channel) = cell;
        }
    }
    const int last = pattern.rows - 1;
    // Only a pattern shorter than the fixed length with at least one row gets a break:
    // ThreeOrderSong's 2-row pattern gets one on row 1, so it plays 2 rows instead of 64.
    if (fixedRows > 0 && pattern.rows < fixedRows && last >= 0) {
        bool ends = false;
        for (int c = 0; c < channels; ++c) {
            const Effect e = at(last, c).effect;
            ends = ends || e == Effect::PositionJump || e == Effect::PatternBreak;
        }
        // The break goes into the first channel of the last row that has no effect; if every
        // channel there has one, nothing is added and the pattern plays all fixed rows.
        for (int c = 0; c < channels && !ends; ++c) {
            if (at(last, c).effect == Effect::None) {
                at(last, c).effect = Effect::PatternBreak;
                at(last, c).param = 0;
                ends = true;
            }
        }
    }
    return grid;
}

// Puts SetSpeed and SetTempo into free cells of the first row, for formats without header
// fields for them.
void AddInitialTiming(std::vector<Cell>& grid, int channels, int speed, int tempo) {
    // Only values other than 6 and 125 are written, speed before tempo, each into the next free
    // first-row cell from the left; any value left over when free cells run out is dropped.
    std::vector<std::pair<Effect, int>> wanted;
    if (speed != 6)
        wanted.emplace_back(Effect::SetSpeed, speed);
    if (tempo != 125)
        wanted.emplace_back(Effect::SetTempo, tempo);
    for (int c = 0; c < channels && !wanted.empty(); ++c) {
        Cell& cell = grid[static_cast<std::size_t>(c)];
        if (cell.effect == Effect::None) {
            cell.effect = wanted.front().first;
            cell.param = wanted.front().second;
            wanted.erase(wanted.begin());
        }
    }
}

// Effect command and parameter in the .mod and .xm numbering.
std::pair<int, int> ProTrackerEffect(const Cell& cell) {
    // Speed and tempo share command F and are told apart by range, so the clamps keep a speed of
    // 40 from being read as a tempo. A break's row is stored as two decimal digits in nibbles: 12
    // becomes 0x12.
    switch (cell.effect) {
    case Effect::None:
        return {0, 0};
    case Effect::SetSpeed:
        return {0xF, std::clamp(cell.param, 1, 31)};
    case Effect::SetTempo:
        return {0xF, std::clamp(cell.param, 32, 255)};
    case Effect::PositionJump:
        return {0xB, cell.param & 0xFF};
    case Effect::PatternBreak:
        return {0xD, ((cell.param / 10) << 4) | (cell.param % 10)};
    }
    return {0, 0};
}

// The larger of the patterns given and the highest order number plus one: orders {5} with no
// patterns give 6, the missing ones empty.
std::size_t PatternCount(const ModuleSpec& song) {
    std::size_t count = song.patterns.size();
    for (int order : song.orders)
        count = std::max(count, static_cast<std::size_t>(order) + 1);
    return count;
}

// The fallback is static so the returned reference stays valid after the call.
const Pattern& PatternOrEmpty(const ModuleSpec& song, std::size_t index) {
    static const Pattern kEmpty{64, {}};
    return index < song.patterns.size() ? song.patterns[index] : kEmpty;
}

int ClampVolume(int volume) {
    return std::clamp(volume, 0, 64);
}

} // namespace

// At least 2 samples; the first half holds +amplitude and the rest -amplitude, so length 5 gives 2
// high and 3 low.
std::vector<std::int8_t> Instrument::SquareWave(int length, int amplitude) {
    std::vector<std::int8_t> data(static_cast<std::size_t>(std::max(length, 2)));
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::int8_t>(i < data.size() / 2 ? amplitude : -amplitude);
    }
    return data;
}

std::vector<std::uint8_t> WriteMod(const ModuleSpec& song) {
    // Amiga periods of the three octaves, finetune 0.
    static constexpr std::array<int, 36> kPeriods = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
        302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    // Channels are clamped to 1..32, which the channel tag below can name.
    const int channels = std::clamp(song.channels, 1, 32);
    Bytes out;
    PutText(out, song.title, 20);
    // All 31 sample headers are written; unused ones are empty with a repeat length of 1.
    for (std::size_t i = 0; i < 31; ++i) {
        if (i < song.instruments.size()) {
            const Instrument& ins = song.instruments[i];
            // Lengths are counted in 16-bit words, capped at 0xFFFF: 101 bytes become 50 words,
            // and the odd byte is not written.
            const std::size_t words = std::min<std::size_t>(ins.data.size() / 2, 0xFFFF);
            PutText(out, ins.name, 22);
            PutBe16(out, static_cast<unsigned>(words));
            Put8(out, 0);
            Put8(out, ClampVolume(ins.volume));
            PutBe16(out, 0);
            // A looping sample repeats from 0 over its whole length; otherwise the repeat length
            // is 1.
            PutBe16(out, ins.loop ? static_cast<unsigned>(words) : 1);
        } else {
            PutText(out, "", 22);
            PutBe16(out, 0);
            Put8(out, 0);
            Put8(out, 0);
            PutBe16(out, 0);
            PutBe16(out, 1);
        }
    }
    // The song length byte is capped at 128 entries, the size of the order table.
    Put8(out, static_cast<int>(std::min<std::size_t>(song.orders.size(), 128)));
    Put8(out, std::clamp(song.restartPosition, 0, 127));
    const std::size_t patterns = PatternCount(song);
    // Players count the patterns of a .mod file by the highest number in the whole order table,
    // so a pattern that the arrangement does not use is named in the entry after it.
    for (std::size_t i = 0; i < 128; ++i) {
        // Orders {0} with 2 patterns give the entry after them the value 1, so pattern 1 still
        // counts; with 128 orders there is no room for such an entry.
        const bool spare = i == song.orders.size() && patterns > 0;
        Put8(out, i < song.orders.size() ? song.orders[i]
                  : spare                ? static_cast<int>(patterns) - 1
                                         : 0);
    }
    // 4 channels are tagged "M.K.", 1..9 "nCHN" (8 gives "8CHN"), and 10 or more "nnCH" (16 gives
    // "16CH").
    if (channels == 4) {
        PutText(out, "M.K.", 4);
    } else if (channels < 10) {
        PutText(out, std::to_string(channels) + "CHN", 4);
    } else {
        PutText(out, std::to_string(channels) + "CH", 4);
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        std::vector<Cell> grid = GridOf(PatternOrEmpty(song, p), channels, 64);
        // Cuts the grid to exactly 64 rows, so rows past 64 of a longer pattern are lost.
        grid.resize(static_cast<std::size_t>(64 * channels));
        // Timing goes only into the pattern that the first order entry plays.
        if (!song.orders.empty() && static_cast<std::size_t>(song.orders[0]) == p) {
            AddInitialTiming(grid, channels, song.speed, song.tempo);
        }
        for (const Cell& cell : grid) {
            // Notes 1..36 map to periods (note 13 gives 428); any other note gives period 0, no
            // note.
            const int period = cell.note >= 1 && cell.note <= 36 ? kPeriods[cell.note - 1] : 0;
            auto [command, param] = ProTrackerEffect(cell);
            // A cell's volume becomes command C only when it has no other effect; the effect wins
            // otherwise.
            if (cell.effect == Effect::None && cell.volume >= 0) {
                command = 0xC;
                param = ClampVolume(cell.volume);
            }
            // The instrument number is split: its high nibble shares byte 0 with the period's top
            // bits, and its low nibble shares byte 2 with the command.
            Put8(out, (cell.instrument & 0xF0) | (period >> 8));
            Put8(out, period & 0xFF);
            Put8(out, ((cell.instrument & 0x0F) << 4) | command);
            Put8(out, param);
        }
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(song.instruments.size(), 31); ++i) {
        const auto& data = song.instruments[i].data;
        // Writes exactly as many bytes as the header's word count promised.
        const std::size_t bytes = std::min<std::size_t>(data.size() / 2, 0xFFFF) * 2;
        for (std::size_t j = 0; j < bytes; ++j)
            Put8(out, data[j]);
    }
    return out;
}

std::vector<std::uint8_t> WriteS3m(const ModuleSpec& song) {
    // Only 16 channels fit: the settings below name 8 left and 8 right.
    const int channels = std::clamp(song.channels, 1, 16);
    const std::size_t instruments = song.instruments.size();
    const std::size_t patterns = PatternCount(song);
    Bytes out;
    PutText(out, song.title, 28);
    Put8(out, 0x1A);
    Put8(out, 16); // type: ScreamTracker 3 module
    PutLe16(out, 0);
    PutLe16(out, static_cast<unsigned>(song.orders.size()));
    PutLe16(out, static_cast<unsigned>(instruments));
    PutLe16(out, static_cast<unsigned>(patterns));
    PutLe16(out, 0);      // flags
    PutLe16(out, 0x1320); // made with ScreamTracker 3.20
    PutLe16(out, 2);      // unsigned samples
    PutText(out, "SCRM", 4);
    Put8(out, 64); // global volume
    Put8(out, std::clamp(song.speed, 1, 255));
    Put8(out, std::clamp(song.tempo, 33, 255));
    Put8(out, 0x80 | 48); // stereo, master volume 48
    Put8(out, 0);         // ultra-click removal
    Put8(out, 0);         // no panning table
    // The fields above end at byte 54; the channel settings start at 64.
    PadTo(out, 64);
    for (int c = 0; c < 32; ++c) {
        // Left channels 0..7 and right channels 8..15, alternating.
        Put8(out, c < channels ? ((c & 1) ? 8 + c / 2 : c / 2) : 255);
    }
    for (int order : song.orders)
        Put8(out, order);
    // Two bytes per instrument, then per pattern, reserved as zeros and filled in below, each an
    // offset divided by 16.
    const std::size_t pointers = out.size();
    PadTo(out, pointers + 2 * (instruments + patterns));
    // Aligns to 16 bytes so offsets can be stored in 16-byte units: size 70 becomes 80.
    auto align = [&out] { PadTo(out, (out.size() + 15) / 16 * 16); };

    std::vector<std::size_t> instrumentAt;
    for (std::size_t i = 0; i < instruments; ++i) {
        align();
        // Remembered so the sample data offset can be filled in once the data's place is known.
        instrumentAt.push_back(out.size());
        SetLe16(out, pointers + 2 * i, static_cast<unsigned>(out.size() / 16));
        const Instrument& ins = song.instruments[i];
        const auto length = static_cast<std::uint32_t>(ins.data.size());
        Put8(out, 1); // sample
        PutText(out, "", 12);
        PutText(out, "", 3); // sample data pointer, set below
        PutLe32(out, length);
        PutLe32(out, 0);
        PutLe32(out, ins.loop ? length : 0);
        Put8(out, ClampVolume(ins.volume));
        Put8(out, 0);
        Put8(out, 0); // not packed
        Put8(out, ins.loop ? 1 : 0);
        PutLe32(out, 8363);
        PutText(out, "", 12);
        PutText(out, ins.name, 28);
        PutText(out, "SCRS", 4);
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        align();
        SetLe16(out, pointers + 2 * (instruments + p), static_cast<unsigned>(out.size() / 16));
        const std::size_t start = out.size();
        // The packed length counts its own two bytes as well.
        PutLe16(out, 0); // packed length, set below
        const std::vector<Cell> grid = GridOf(PatternOrEmpty(song, p), channels, 64);
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < channels; ++c) {
                const Cell& cell = grid[static_cast<std::size_t>(row * channels + c)];
                // A note byte is written when the note or the instrument is set; an instrument
                // without a note writes 255.
                const bool hasNote = cell.note != kNoNote || cell.instrument != 0;
                int command = 0;
                int param = 0;
                switch (cell.effect) {
                case Effect::None:
                    break;
                case Effect::SetSpeed:
                    command = 1;
                    param = cell.param;
                    break;
                case Effect::PositionJump:
                    command = 2;
                    param = cell.param;
                    break;
                case Effect::PatternBreak:
                    command = 3;
                    param = cell.param;
                    break;
                case Effect::SetTempo:
                    command = 20;
                    param = cell.param;
                    break;
                }
                const bool hasVolume = cell.volume >= 0;
                // Empty cells write nothing; each row ends with a single 0 byte.
                if (!hasNote && !hasVolume && command == 0)
                    continue;
                // The low bits hold the channel; 0x20 flags note and instrument, 0x40 volume and
                // 0x80 a command.
                Put8(out,
                     c | (hasNote ? 0x20 : 0) | (hasVolume ? 0x40 : 0) | (command != 0 ? 0x80 : 0));
                if (hasNote) {
                    const int n = cell.note - 1;
                    // Octave in the high nibble and semitone in the low: note 1 gives 0x30 and
                    // note 13 gives 0x40.
                    Put8(out, cell.note == kNoNote ? 255 : ((3 + n / 12) << 4) | (n % 12));
                    Put8(out, cell.instrument);
                }
                if (hasVolume)
                    Put8(out, ClampVolume(cell.volume));
                if (command != 0) {
                    Put8(out, command);
                    Put8(out, param);
                }
            }
            Put8(out, 0);
        }
        SetLe16(out, start, static_cast<unsigned>(out.size() - start));
    }
    for (std::size_t i = 0; i < instruments; ++i) {
        align();
        const std::size_t paragraph = out.size() / 16;
        // The 3-byte data offset keeps its high byte at 13 and its low 16 bits at 14.
        out[instrumentAt[i] + 13] = static_cast<std::uint8_t>((paragraph >> 16) & 0xFF);
        SetLe16(out, instrumentAt[i] + 14, static_cast<unsigned>(paragraph & 0xFFFF));
        // Adding 128 turns signed samples into the unsigned ones the header declares: -64 is
        // stored as 64.
        for (std::int8_t s : song.instruments[i].data)
            Put8(out, s + 128);
    }
    return out;
}

std::vector<std::uint8_t> WriteXm(const ModuleSpec& song) {
    const int channels = std::clamp(song.channels, 1, 32);
    const std::size_t patterns = PatternCount(song);
    Bytes out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, song.title, 20);
    Put8(out, 0x1A);
    PutText(out, "FastTracker v2.00", 20);
    PutLe16(out, 0x0104);
    // 276 covers this size field, the eight 16-bit fields and the 256-byte order table.
    PutLe32(out, 276); // header size from here on
    PutLe16(out, static_cast<unsigned>(song.orders.size()));
    // Restart position, speed and tempo are written unclamped, unlike in the other formats.
    PutLe16(out, static_cast<unsigned>(song.restartPosition));
    PutLe16(out, static_cast<unsigned>(channels));
    PutLe16(out, static_cast<unsigned>(patterns));
    PutLe16(out, static_cast<unsigned>(song.instruments.size()));
    PutLe16(out, 1); // linear frequencies
    PutLe16(out, static_cast<unsigned>(song.speed));
    PutLe16(out, static_cast<unsigned>(song.tempo));
    for (std::size_t i = 0; i < 256; ++i)
        Put8(out, i < song.orders.size() ? song.orders[i] : 0);

    for (std::size_t p = 0; p < patterns; ++p) {
        const Pattern& pattern = PatternOrEmpty(song, p);
        // Rows are kept to 1..256, so a pattern of 0 rows is written as 1 empty row.
        const int rows = std::clamp(pattern.rows, 1, 256);
        PutLe32(out, 9);
        Put8(out, 0);
        PutLe16(out, static_cast<unsigned>(rows));
        const std::size_t sizeAt = out.size();
        PutLe16(out, 0);
        std::vector<Cell> grid = GridOf(pattern, channels, 0);
        grid.resize(static_cast<std::size_t>(rows * channels));
        for (const Cell& cell : grid) {
            const auto [command, param] = ProTrackerEffect(cell);
            // Notes 1..60 are moved up 36 into the .xm range (note 1 gives 37); others give no
            // note.
            const int note = cell.note >= 1 && cell.note <= 60 ? cell.note + 36 : 0;
            const bool hasVolume = cell.volume >= 0;
            // Every cell is packed with flag 0x80 and followed only by the fields whose bits are
            // set, so an empty cell is the single byte 0x80.
            const int flags = 0x80 | (note ? 1 : 0) | (cell.instrument ? 2 : 0) |
                              (hasVolume ? 4 : 0) | (command ? 8 : 0) | (param ? 16 : 0);
            Put8(out, flags);
            if (note)
                Put8(out, note);
            if (cell.instrument)
                Put8(out, cell.instrument);
            // Volume-column values 0x10..0x50 set volumes 0..64.
            if (hasVolume)
                Put8(out, 0x10 + ClampVolume(cell.volume));
            if (command)
                Put8(out, command);
            if (param)
                Put8(out, param);
        }
        // Unlike in .s3m, the packed size leaves out its own two bytes.
        SetLe16(out, sizeAt, static_cast<unsigned>(out.size() - sizeAt - 2));
    }

    for (const Instrument& ins : song.instruments) {
        const auto length = static_cast<std::uint32_t>(ins.data.size());
        // 263 is the sum of the instrument header's fields up to the sample header.
        PutLe32(out, 263);
        PutText(out, ins.name, 22);
        Put8(out, 0);
        PutLe16(out, 1);             // one sample
        PutLe32(out, 40);            // sample header size
        PadTo(out, out.size() + 96); // every note plays sample 0
        PadTo(out, out.size() + 96); // no envelopes
        PadTo(out, out.size() + 10);
        PadTo(out, out.size() + 4); // no vibrato
        PutLe16(out, 0);            // no fade-out
        PadTo(out, out.size() + 22);
        PutLe32(out, length);
        PutLe32(out, 0);
        PutLe32(out, ins.loop ? length : 0);
        Put8(out, ClampVolume(ins.volume));
        Put8(out, 0);                // finetune
        Put8(out, ins.loop ? 1 : 0); // forward loop, 8-bit
        Put8(out, 128);              // centre
        Put8(out, 0);                // relative note
        Put8(out, 0);
        PutText(out, ins.name, 22);
        // Samples are stored as differences from the previous one: 64, 64, -64 become 64, 0, 0x80.
        std::int8_t previous = 0;
        for (std::int8_t s : ins.data) {
            Put8(out, static_cast<std::uint8_t>(s - previous));
            previous = s;
        }
    }
    return out;
}

std::vector<std::uint8_t> Write(Format format, const ModuleSpec& song) {
    switch (format) {
    case Format::Mod:
        return WriteMod(song);
    case Format::S3m:
        return WriteS3m(song);
    case Format::Xm:
        return WriteXm(song);
    }
    return {};
}

const char* Extension(Format format) {
    switch (format) {
    case Format::Mod:
        return "mod";
    case Format::S3m:
        return "s3m";
    case Format::Xm:
        return "xm";
    }
    return "";
}

// Closes the file before testing for failure, so a failed final flush also returns false.
bool SaveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

} // namespace module_writer
