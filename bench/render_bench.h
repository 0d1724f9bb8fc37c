#pragma once

#include <ostream>

// Measures the sound library's render path (volume, filter, output format) against libopenmpt's
// bare read() of the same module in the same output format, and prints the ratio of the two
// times: render_overhead_ratio.
void RunRenderBench(std::ostream& out);
