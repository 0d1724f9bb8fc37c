#pragma once

#include <cstdint>
#include <vector>

// The sounds of the demo song, computed: single wave cycles for the pitched instruments (played
// as loops) and one-shot drum hits. Everything is deterministic (the noise comes from a fixed
// seed), so the program writes the same file every time.
namespace synth {

using Wave = std::vector<std::int16_t>;

// Frames in one cycle of the looped waves. Played with relative note kCycleRelativeNote, C-4
// sounds at middle C: 8363 * 4 / 128 = 261.3 Hz, 2 cents under concert pitch, which every
// pitched instrument shares.
constexpr int kCycleFrames = 128;
constexpr int kCycleRelativeNote = 24;

// Frames per second of the drum hits: the rate at which a sample with relative note
// kDrumRelativeNote plays at C-4 (8363 Hz times 4).
constexpr double kDrumRate = 33452.0;
constexpr int kDrumRelativeNote = 24;

// A pulse of 35 % duty with its upper harmonics rolled off: a round, mellow lead.
Wave SoftPulseCycle();
// A triangle, gently driven so that its low notes keep a few harmonics.
Wave TriangleCycle();
// A sine with a few quiet overtones, for plucked chords under a decaying envelope.
Wave GlassCycle();
// A sawtooth with most of its brightness filtered away, for held chord tones.
Wave WarmSawCycle();

// A sine swept from about 160 Hz down to 45 Hz, fading in 0.4 s.
Wave Kick();
// Filtered noise over a short tuned body.
Wave Snare();
// A short burst of high-passed noise.
Wave HiHat();

} // namespace synth
