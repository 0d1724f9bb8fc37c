#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Tiny writers of .mod, .s3m and .xm files for tests, benchmarks and tools.
//
// One ModuleSpec describes a song in terms all three formats share; WriteMod, WriteS3m and
// WriteXm turn it into the bytes of a file of that format. A default ModuleSpec already makes
// a valid module that plays a short tone for about half a second, so a test changes only what
// it looks at. The writers check nothing: a ModuleSpec that the format cannot hold (a pattern
// number in the arrangement without a pattern, more channels than the format allows) gives a file
// that a player may refuse, which a test may want.
namespace module_writer {

enum class Format { Mod, S3m, Xm };

// Notes count semitones: 1 is the lowest C a .mod file can hold (period 856), 36 the highest B
// (period 113); .s3m and .xm go on up to 60, where a .mod leaves the note out. kMiddleC is the
// note at which a sample plays at its own rate (8363 Hz).
constexpr int kNoNote = 0;
constexpr int kMiddleC = 13;

// Effects the writers know, each written as the format's own command.
enum class Effect {
    None,
    SetSpeed,     // parameter: ticks per row (1 to 31)
    SetTempo,     // parameter: beats per minute (32 to 255)
    PositionJump, // parameter: arrangement entry to continue at
    PatternBreak, // parameter: row of the next arrangement entry to start at
};

struct Cell {
    int row = 0;
    int channel = 0;
    int note = kNoNote;
    int instrument = 0; // 1-based; 0 = none
    Effect effect = Effect::None;
    int param = 0;
    // The volume column, 0 to 64; -1 for none. .mod has no volume column: it gets the
    // set-volume effect (C) instead, when the cell has no other effect.
    int volume = -1;
};

struct Pattern {
    // Rows that play. .mod and .s3m patterns always hold 64 rows: a shorter pattern gets a
    // pattern break on its last row, unless a cell on that row already jumps or breaks.
    int rows = 4;
    std::vector<Cell> cells;
};

struct Instrument {
    // Raw name bytes (code page 437), cut to the format's field: 22 bytes in .mod and .xm,
    // 28 in .s3m.
    std::string name = "square";
    // Signed 8-bit sample data; played as a loop over all of it when loop is set. The default
    // is a square wave of 32 samples (261 Hz at middle C).
    std::vector<std::int8_t> data = SquareWave(32);
    bool loop = true;
    int volume = 64;

    static std::vector<std::int8_t> SquareWave(int length, int amplitude = 100);
};

struct ModuleSpec {
    // Raw title bytes (code page 437), cut to the format's field: 20 bytes in .mod and .xm,
    // 28 in .s3m. Bytes >= 0x80 are written as they are.
    std::string title = "vorKalin test";
    // 4 by default; .mod holds 1 to 32 channels, .s3m 1 to 16, .xm 1 to 32.
    int channels = 4;
    int speed = 6;   // ticks per row; .mod writes a SetSpeed into the first row when not 6
    int tempo = 125; // beats per minute; .mod writes a SetTempo into the first row when not 125
    // The arrangement: pattern numbers in play order.
    std::vector<int> orders = {0};
    // Where the song continues when it ends (.mod and .xm store it; .s3m has no field).
    int restartPosition = 0;
    std::vector<Pattern> patterns = {Pattern{4, {Cell{0, 0, kMiddleC, 1}}}};
    std::vector<Instrument> instruments = {Instrument{}};
};

std::vector<std::uint8_t> WriteMod(const ModuleSpec& song);
std::vector<std::uint8_t> WriteS3m(const ModuleSpec& song);
std::vector<std::uint8_t> WriteXm(const ModuleSpec& song);
std::vector<std::uint8_t> Write(Format format, const ModuleSpec& song);

// "mod", "s3m" or "xm".
const char* Extension(Format format);

// Writes the bytes to the file at path, replacing it. Returns false when that fails.
bool SaveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace module_writer
