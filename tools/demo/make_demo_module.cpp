// vorkalin-make-demo FILE: composes the player's demo song, "vorKalin demo", and writes it to
// FILE as an extended module (.xm). Every sound in it is computed here (see synth.h), so the
// song owes nothing to any other piece of music.
//
// The song is in C major at 125 beats per minute, speed 6: a row is a sixteenth note, a bar 16
// rows, a pattern 4 bars. Eight channels: a soft pulse lead and its echo three rows later,
// plucked broken chords, a held pad tone, a triangle bass, and kick, snare and hi-hat.
// Six patterns (intro, two verses, two bridges, ending) in eight arrangement entries make about
// a minute of music.

#include "synth.h"
#include "xm_writer.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 64;
constexpr int kBarRows = 16;
constexpr int kChannels = 8;

enum Channel { kLead, kEcho, kPluck, kPad, kBass, kKick, kSnare, kHat };
enum InstrumentNumber {
    kLeadInstrument = 1,
    kPluckInstrument,
    kPadInstrument,
    kBassInstrument,
    kKickInstrument,
    kSnareInstrument,
    kHatInstrument
};

constexpr int kSetPanning = 0x8;
constexpr int kEchoDelayRows = 3;
constexpr int kEchoVolume = 18;
constexpr int kEchoPanning = 0x58;
// Drums play their samples at their own rate.
constexpr int kDrumNote = 49; // C-4

// "C4", "F#3", "Bb4": the note number of the format (C-4 = 49).
int Note(std::string_view name) {
    static constexpr std::array<int, 7> kSemitones = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw std::invalid_argument("bad note name: " + std::string(name));
    }
    int semitone = kSemitones[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t at = 1;
    if (name[at] == '#')
        ++semitone, ++at;
    else if (name[at] == 'b')
        --semitone, ++at;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '7') {
        throw std::invalid_argument("bad note name: " + std::string(name));
    }
    return (name[at] - '0') * 12 + semitone + 1;
}

struct Chord {
    std::string_view name;
    int bass;                   // the root in the lowest octave
    std::array<int, 4> voicing; // broken-chord notes, low to high
    int pad;                    // the held tone
};

const Chord& ChordNamed(std::string_view name) {
    static const std::array<Chord, 5> kChords = {
        Chord{"C", Note("C2"), {Note("C4"), Note("E4"), Note("G4"), Note("C5")}, Note("E3")},
        Chord{"G", Note("G1"), {Note("B3"), Note("D4"), Note("G4"), Note("B4")}, Note("D3")},
        Chord{"Am", Note("A1"), {Note("C4"), Note("E4"), Note("A4"), Note("C5")}, Note("E3")},
        Chord{"F", Note("F1"), {Note("C4"), Note("F4"), Note("A4"), Note("C5")}, Note("F3")},
        Chord{"Dm", Note("D2"), {Note("D4"), Note("F4"), Note("A4"), Note("D5")}, Note("F3")},
    };
    for (const Chord& chord : kChords) {
        if (chord.name == name)
            return chord;
    }
    throw std::invalid_argument("unknown chord: " + std::string(name));
}

enum class Groove { Intro, Verse, Bridge, Ending };

struct ChordSpan {
    std::string_view chord;
    int rows;
};

struct Section {
    std::vector<ChordSpan> chords;
    // Pairs of note and length in rows; "-" rests, "^" releases the note. Empty: no lead.
    std::string_view melody;
    Groove groove;
    bool fill; // a snare fill in the last bar leads into the next section
};

void Put(xm::Pattern& pattern, int row, Channel channel, int note, int instrument, int volume = 0) {
    if (row < 0 || row >= pattern.rows)
        return;
    xm::Cell& cell = pattern.At(row, channel);
    cell.note = note;
    cell.instrument = note == xm::kKeyOff ? 0 : instrument;
    cell.volume = volume > 0 ? xm::VolumeColumn(volume) : 0;
}

// The lead line, and the same line kEchoDelayRows later, quieter and on the other side.
void WriteMelody(xm::Pattern& pattern, std::string_view melody) {
    std::istringstream in{std::string(melody)};
    int row = 0;
    for (std::string name; in >> name;) {
        int rows = 0;
        if (!(in >> rows) || rows <= 0)
            throw std::invalid_argument("melody: length missing");
        if (name != "-") {
            const int note = name == "^" ? xm::kKeyOff : Note(name);
            Put(pattern, row, kLead, note, kLeadInstrument);
            const int echoRow = row + kEchoDelayRows;
            Put(pattern, echoRow, kEcho, note, kLeadInstrument,
                note == xm::kKeyOff ? 0 : kEchoVolume);
            if (echoRow < pattern.rows && note != xm::kKeyOff) {
                pattern.At(echoRow, kEcho).effect = kSetPanning;
                pattern.At(echoRow, kEcho).param = kEchoPanning;
            }
        }
        row += rows;
    }
    if (row != pattern.rows)
        throw std::invalid_argument("melody does not fill the pattern");
}

// Broken chords in eighth notes, a held pad tone per chord and the bass line.
void WriteHarmony(xm::Pattern& pattern, const Section& section) {
    static constexpr std::array<int, 8> kArpeggio = {0, 1, 2, 3, 2, 1, 2, 1};
    int row = 0;
    int lastPad = xm::kNoNote;
    for (const ChordSpan& span : section.chords) {
        const Chord& chord = ChordNamed(span.chord);
        const bool finalChord = section.groove == Groove::Ending && row + span.rows == kRows;
        if (finalChord) {
            // The last chord is strummed once and left to ring.
            for (int i = 0; i < 4; ++i) {
                Put(pattern, row + 2 * i, kPluck, chord.voicing[static_cast<std::size_t>(i)],
                    kPluckInstrument, 36 - 2 * i);
            }
        } else {
            for (int step = 0; step * 2 < span.rows; ++step) {
                const int at = row + step * 2;
                const int volume = step == 0 ? 34 : at % 4 == 0 ? 28 : 22;
                const int voice = kArpeggio[static_cast<std::size_t>(step) % kArpeggio.size()];
                Put(pattern, at, kPluck, chord.voicing[static_cast<std::size_t>(voice)],
                    kPluckInstrument, volume);
            }
        }

        if (chord.pad != lastPad)
            Put(pattern, row, kPad, chord.pad, kPadInstrument);
        lastPad = chord.pad;

        const int low = chord.bass;
        const int high = low + 12;
        const int fifth = low + 7;
        const bool introStart = section.groove == Groove::Intro && row < 2 * kBarRows;
        if (finalChord) {
            Put(pattern, row, kBass, low, kBassInstrument);
        } else if (introStart) {
            Put(pattern, row, kBass, low, kBassInstrument);
            Put(pattern, row + 8, kBass, high, kBassInstrument);
        } else if (span.rows >= kBarRows) {
            const std::array<std::pair<int, int>, 6> line = {
                std::pair{0, low}, {6, low}, {8, high}, {10, low}, {12, fifth}, {14, high}};
            for (const auto& [offset, note] : line) {
                Put(pattern, row + offset, kBass, note, kBassInstrument);
            }
        } else {
            Put(pattern, row, kBass, low, kBassInstrument);
            Put(pattern, row + 4, kBass, high, kBassInstrument);
            Put(pattern, row + 6, kBass, low, kBassInstrument);
        }
        row += span.rows;
    }
    if (row != kRows)
        throw std::invalid_argument("chords do not fill the pattern");
    if (section.groove == Groove::Ending) {
        // Let the held tones go before the song ends, so that they fade rather than stop.
        Put(pattern, kRows - 8, kPad, xm::kKeyOff, 0);
        Put(pattern, kRows - 8, kBass, xm::kKeyOff, 0);
    }
}

void Kick(xm::Pattern& p, int row, int volume = 0) {
    Put(p, row, kKick, kDrumNote, kKickInstrument, volume);
}
void Snare(xm::Pattern& p, int row, int volume = 0) {
    Put(p, row, kSnare, kDrumNote, kSnareInstrument, volume);
}
void Hat(xm::Pattern& p, int row, int volume) {
    Put(p, row, kHat, kDrumNote, kHatInstrument, volume);
}

void WriteDrums(xm::Pattern& pattern, const Section& section) {
    for (int bar = 0; bar < kRows / kBarRows; ++bar) {
        const int at = bar * kBarRows;
        const bool lastBar = bar == kRows / kBarRows - 1;
        switch (section.groove) {
        case Groove::Intro:
            // Off-beat hats alone, then the kick comes in, then a fill.
            for (int r = 0; r < kBarRows; r += 2) {
                if (bar >= 2 || r % 4 == 2)
                    Hat(pattern, at + r, r % 4 == 2 ? 26 : 16);
            }
            if (bar >= 2) {
                Kick(pattern, at);
                Kick(pattern, at + 8);
            }
            break;
        case Groove::Verse:
            Kick(pattern, at);
            Kick(pattern, at + 8);
            if (!(lastBar && section.fill))
                Kick(pattern, at + 10);
            Snare(pattern, at + 4);
            Snare(pattern, at + 12);
            for (int r = 0; r < kBarRows; r += 2)
                Hat(pattern, at + r, r % 4 == 2 ? 28 : 18);
            break;
        case Groove::Bridge:
            // Half time: one snare per bar, sixteenth-note hats.
            Kick(pattern, at);
            Kick(pattern, at + 10);
            Snare(pattern, at + 8);
            for (int r = 0; r < kBarRows; ++r) {
                static constexpr std::array<int, 4> kAccent = {24, 10, 16, 10};
                Hat(pattern, at + r, kAccent[static_cast<std::size_t>(r % 4)]);
            }
            break;
        case Groove::Ending:
            if (lastBar) {
                Kick(pattern, at);
                Hat(pattern, at, 30);
                break;
            }
            Kick(pattern, at);
            Kick(pattern, at + 8);
            Kick(pattern, at + 10);
            Snare(pattern, at + 4);
            Snare(pattern, at + 12);
            for (int r = 0; r < kBarRows; r += 2)
                Hat(pattern, at + r, r % 4 == 2 ? 28 : 18);
            break;
        }
        if (lastBar && section.fill) {
            // Sixteenth-note snares that grow louder into the next downbeat.
            Snare(pattern, at + 12, 30);
            Snare(pattern, at + 13, 22);
            Snare(pattern, at + 14, 34);
            Snare(pattern, at + 15, 44);
        }
    }
}

xm::Pattern Compose(const Section& section) {
    xm::Pattern pattern(kRows, kChannels);
    if (!section.melody.empty())
        WriteMelody(pattern, section.melody);
    WriteHarmony(pattern, section);
    WriteDrums(pattern, section);
    return pattern;
}

// The sections of the song. Each melody has a string per bar, with the bar's chord beside it.
std::vector<xm::Pattern> Patterns() {
    const std::vector<ChordSpan> verse = {{"C", 16}, {"G", 16}, {"Am", 16}, {"F", 16}};
    const std::vector<Section> sections = {
        // 0: intro, the verse's chords without the tune.
        {verse, "", Groove::Intro, true},
        // 1: verse, the question.
        {verse,
         "E5 6 D5 2 C5 4 G4 4 "      // C
         "D5 6 C5 2 B4 6 ^ 2 "       // G
         "C5 2 E5 2 A5 6 G5 2 E5 4 " // Am
         "F5 6 E5 2 C5 4 A4 2 ^ 2",  // F
         Groove::Verse, false},
        // 2: verse, the answer, turning to G at the end.
        {{{"C", 16}, {"G", 16}, {"Am", 16}, {"F", 8}, {"G", 8}},
         "G5 4 E5 2 D5 2 C5 4 E5 4 "      // C
         "D5 10 B4 2 D5 4 "               // G
         "E5 4 A4 2 C5 2 E5 4 D5 2 C5 2 " // Am
         "C5 4 A4 4 B4 4 D5 4",           // F, G
         Groove::Verse,
         true},
        // 3: bridge, higher and in half time.
        {{{"Am", 16}, {"F", 16}, {"C", 16}, {"G", 16}},
         "A5 6 G5 2 E5 8 "      // Am
         "F5 4 A5 4 C6 6 A5 2 " // F
         "G5 8 E5 4 G5 4 "      // C
         "D5 8 G5 4 B5 4",      // G
         Groove::Bridge,
         false},
        // 4: bridge, climbing back to the verse.
        {{{"Am", 16}, {"F", 16}, {"Dm", 16}, {"G", 16}},
         "C6 4 B5 2 A5 2 E5 8 " // Am
         "F5 4 E5 2 F5 2 A5 8 " // F
         "A5 6 G5 2 F5 4 D5 4 " // Dm
         "B4 4 D5 4 G5 6 F5 2", // G
         Groove::Bridge,
         true},
        // 5: ending, a last cadence and a held chord.
        {{{"C", 16}, {"F", 16}, {"G", 16}, {"C", 16}},
         "E5 6 D5 2 C5 4 E5 4 " // C
         "F5 6 E5 2 C5 4 A4 4 " // F
         "B4 6 C5 2 D5 8 "      // G
         "C5 8 ^ 8",            // C
         Groove::Ending,
         false},
    };
    std::vector<xm::Pattern> patterns;
    for (const Section& section : sections)
        patterns.push_back(Compose(section));
    return patterns;
}

xm::Instrument Pitched(std::string name, synth::Wave cycle, int volume, int panning) {
    xm::Instrument ins;
    ins.name = std::move(name);
    ins.sample.loopStart = 0;
    ins.sample.loopLength = cycle.size();
    ins.sample.data = std::move(cycle);
    ins.sample.volume = volume;
    ins.sample.panning = panning;
    ins.sample.relativeNote = synth::kCycleRelativeNote;
    return ins;
}

xm::Instrument Drum(std::string name, synth::Wave hit, int volume, int panning) {
    xm::Instrument ins;
    ins.name = std::move(name);
    ins.sample.data = std::move(hit);
    ins.sample.volume = volume;
    ins.sample.panning = panning;
    ins.sample.relativeNote = synth::kDrumRelativeNote;
    return ins;
}

std::vector<xm::Instrument> Instruments() {
    xm::Instrument lead = Pitched("Soft pulse lead", synth::SoftPulseCycle(), 54, 0x98);
    lead.volumeEnvelope = {{{0, 40}, {2, 64}, {8, 54}, {30, 48}}, 3};
    lead.fadeout = 1200;
    lead.vibratoSweep = 48; // only held notes reach the full depth
    lead.vibratoDepth = 6;
    lead.vibratoRate = 20;

    xm::Instrument pluck = Pitched("Glass pluck", synth::GlassCycle(), 40, 0x60);
    pluck.volumeEnvelope = {{{0, 64}, {3, 48}, {12, 30}, {30, 16}, {60, 6}, {100, 0}}, -1};
    pluck.fadeout = 800;

    xm::Instrument pad = Pitched("Warm pad", synth::WarmSawCycle(), 22, 0xA8);
    pad.volumeEnvelope = {{{0, 0}, {20, 40}, {40, 48}, {60, 44}}, 3};
    pad.fadeout = 300;
    pad.vibratoDepth = 2;
    pad.vibratoRate = 12;

    xm::Instrument bass = Pitched("Triangle bass", synth::TriangleCycle(), 48, 0x80);
    bass.volumeEnvelope = {{{0, 64}, {4, 56}, {24, 44}, {80, 32}}, 3};
    bass.fadeout = 600;

    return {lead,
            pluck,
            pad,
            bass,
            Drum("Swept-sine kick", synth::Kick(), 60, 0x80),
            Drum("Noise snare", synth::Snare(), 40, 0x90),
            Drum("Noise hi-hat", synth::HiHat(), 40, 0xB0)};
}

xm::Song DemoSong() {
    xm::Song song;
    song.title = "vorKalin demo";
    song.tracker = "vorkalin-make-demo";
    song.channels = kChannels;
    song.speed = 6;
    song.tempo = 125;
    song.orders = {0, 1, 2, 3, 4, 1, 2, 5};
    song.restartPosition = 0;
    song.patterns = Patterns();
    song.instruments = Instruments();
    return song;
}

// Writes next to the file and renames, so that a failed run never leaves half a module behind.
bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (file.fail())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error)
        return true;
    std::filesystem::remove(temporary, error);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorkalin-make-demo FILE\n");
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = xm::Write(DemoSong());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorkalin-make-demo: %s\n", e.what());
        return 1;
    }
    if (!Save(argv[1], bytes)) {
        std::fprintf(stderr, "vorkalin-make-demo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
