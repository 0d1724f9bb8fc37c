#pragma once

#include <string>
#include <variant>

#include "sound/render_path.h"

// The command line of vorkalin-render: what it asks for, and the help text that describes it.

struct RenderOptions {
    // Rate, channels, sample size, filter and volume; the player's own defaults (44100 Hz,
    // 16Bit Stereo, no filter, volume 64) unless the command line says otherwise.
    OutputFormat format;
    // The arrangement entry the first pass starts at. Whether the song has it is known only once
    // the module is loaded.
    int from = 0;
    // How many passes follow the first one, each from arrangement entry 0.
    int repeat = 0;
    std::string input;
    std::string output;
};

// The command line asked for the help text.
struct HelpRequest {};

// The command line cannot be used; `message` says why in one line, without the program's name
// and without a line end.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RenderOptions, HelpRequest, UsageError>;

// The largest value --repeat takes.
inline constexpr int kMaxRepeat = 1000;

// Reads the arguments after the program's name. Options may come before, between and after the
// two file names, as "--name value" or "--name=value"; a later option overrides an earlier one,
// and "--" makes every argument after it a file name. --help anywhere wins over everything else.
//
//   --rate HZ       44100, 33075, 22050, 11025 or 8000
//   --quality NAME  "16Bit Stereo", "16Bit Mono", "8Bit Stereo" or "8Bit Mono", in any case
//   --filter MODE   none, less or more
//   --volume N      0 to 64
//   --from N        0 or more
//   --repeat N      0 to kMaxRepeat
//
// Numbers are plain decimal digits: no sign, no spaces, no fraction. Exactly two file names must
// remain, INPUT first.
ParsedCommandLine ParseRenderCommandLine(int argc, const char* const* argv);

// The help text --help prints, several lines ending in a line end.
const char* RenderHelpText();
