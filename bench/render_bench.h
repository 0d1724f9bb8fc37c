#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// Measures the sound library's render path (volume, filter, output format) against libopenmpt's
// bare read() of the same module in the same output format, and prints the ratio of the two
// times: render_overhead_ratio.
void RunRenderBench(std::ostream& out);

// The module the render path is measured on: a busy 32-channel extended module in which every
// channel plays a note on every row (8 patterns of 64 rows at speed 3, about 31 s of music).
std::vector<std::uint8_t> BusyXmModule();
