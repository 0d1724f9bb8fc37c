/*
 * Parses vorkalin-render's arguments into a RenderOptions, a help request or a usage error, and
 * holds the help text. ParseRenderCommandLine makes two passes over the arguments. The first only
 * looks for --help or -h, so that help wins even over a bad option that comes before it. The
 * second splits the arguments into options and file names and hands each option's value to Apply,
 * which checks it against the accepted set and stores it. Error messages quote the user's text
 * through TerminalText.
 */
#include "render/render_options.h"

#include "modinfo/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The only sample rates --rate accepts; Apply compares the parsed number against these exactly.
constexpr std::array kRates = {44100, 33075, 22050, 11025, 8000};

// One --quality choice: the name, matched without regard to case, and the channel count and sample
// size it sets in OutputFormat.
struct Quality {
    const char* name;
    int channels;
    bool eightBit;
};
constexpr std::array kQualities = {Quality{"16Bit Stereo", 2, false},
                                   Quality{"16Bit Mono", 1, false}, Quality{"8Bit Stereo", 2, true},
                                   Quality{"8Bit Mono", 1, true}};

// The order of the filter modes in OutputFormat::filterMode.
constexpr std::array kFilters = {"none", "less", "more"};

// Folds only A to Z, so bytes outside ASCII must match exactly; e.g. "16bit MONO" equals "16Bit
// Mono".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The digit check rejects "", "+5", "-1" and " 5" before from_chars sees them; from_chars then
// rejects a value beyond int, e.g. "99999999999" gives result_out_of_range.
std::optional<int> WholeNumber(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Wraps the user's text in single quotes for an error message, escaped so that control bytes in it
// print as visible escapes.
std::string Quoted(std::string_view value) {
    return "'" + TerminalText(value) + "'";
}

// Applies one option's value; an error message when the value is not one the option takes.
std::optional<std::string> Apply(std::string_view name, std::string_view value,
                                 RenderOptions& options) {
    // Names are matched exactly; the final else serves --repeat, because callers pass only names
    // for which TakesValue holds.
    if (name == "--rate") {
        const auto rate = WholeNumber(value);
        if (!rate || std::find(kRates.begin(), kRates.end(), *rate) == kRates.end())
            return "--rate must be 44100, 33075, 22050, 11025 or 8000, not " + Quoted(value);
        options.format.rate = *rate;
    } else if (name == "--quality") {
        const auto it = std::find_if(kQualities.begin(), kQualities.end(), [&](const Quality& q) {
            return SameIgnoringCase(value, q.name);
        });
        if (it == kQualities.end()) {
            return "--quality must be \"16Bit Stereo\", \"16Bit Mono\", \"8Bit Stereo\" or "
                   "\"8Bit Mono\", not " +
                   Quoted(value);
        }
        options.format.channels = it->channels;
        options.format.eightBit = it->eightBit;
    } else if (name == "--filter") {
        const auto it = std::find_if(kFilters.begin(), kFilters.end(),
                                     [&](const char* f) { return SameIgnoringCase(value, f); });
        if (it == kFilters.end())
            return "--filter must be none, less or more, not " + Quoted(value);
        // The position in kFilters is the filter mode, e.g. "MORE" gives 2.
        options.format.filterMode = static_cast<int>(it - kFilters.begin());
    } else if (name == "--volume") {
        const auto volume = WholeNumber(value);
        // WholeNumber never yields a negative number, so only the upper bound needs checking.
        if (!volume || *volume > 64)
            return "--volume must be a whole number from 0 to 64, not " + Quoted(value);
        options.format.volume = *volume;
    } else if (name == "--from") {
        const auto from = WholeNumber(value);
        if (!from)
            return "--from must be an arrangement entry: 0 or more, not " + Quoted(value);
        // Any non-negative number passes here; whether the song has that entry is checked only
        // after the module is loaded.
        options.from = *from;
    } else {
        const auto repeat = WholeNumber(value);
        if (!repeat || *repeat > kMaxRepeat) {
            return "--repeat must be a whole number from 0 to " + std::to_string(kMaxRepeat) +
                   ", not " + Quoted(value);
        }
        options.repeat = *repeat;
    }
    return std::nullopt;
}

// The six options that take a value; this list and the branches of Apply must name the same
// options.
bool TakesValue(std::string_view name) {
    return name == "--rate" || name == "--quality" || name == "--filter" || name == "--volume" ||
           name == "--from" || name == "--repeat";
}

} // namespace

ParsedCommandLine ParseRenderCommandLine(int argc, const char* const* argv) {
    // Stops at "--", so a file named "--help" after it is not a request, and skips each option's
    // value, so "--filter -h" is not one either.
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return HelpRequest{};
        // The value of an option that takes one is never an option itself.
        if (TakesValue(arg))
            ++i;
    }

    RenderOptions options;
    std::vector<std::string> files;
    bool optionsDone = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" and any text not starting with '-' are file names, as is every argument after
        // "--".
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        // With '=', the name is the text before the first '=' and the value all after it, possibly
        // empty: "--volume=" gives "", which WholeNumber rejects. Without '=', the next argument
        // is the value even when it starts with '-'.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (!TakesValue(name))
            return UsageError{"unknown option " + Quoted(name) + " (see --help)"};
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return UsageError{std::string(name) + " needs a value (see --help)"};
        }
        // Options apply in order, so a later one overwrites an earlier one; the first bad value
        // ends parsing with its message.
        if (auto error = Apply(name, value, options))
            return UsageError{std::move(*error)};
    }
    if (files.size() < 2)
        return UsageError{"needs an INPUT and an OUTPUT file (see --help)"};
    if (files.size() > 2) {
        return UsageError{"one INPUT and one OUTPUT file only; " + Quoted(files[2]) +
                          " is one too many (see --help)"};
    }
    options.input = files[0];
    options.output = files[1];
    return options;
}

// The defaults, accepted values and limits in this text are written out by hand; a change to
// kRates, kQualities, kFilters or kMaxRepeat must be made here too.
const char* RenderHelpText() {
    return "usage: vorkalin-render [options] INPUT OUTPUT\n"
           "Renders the module INPUT into the sound file OUTPUT the way the player plays it:\n"
           "the same rate, output format, filter and volume, one pass from the first\n"
           "arrangement entry to the song's end. OUTPUT is a FLAC file when its name ends in\n"
           ".flac, otherwise a WAV file; it appears only once it is complete.\n"
           "\n"
           "options (defaults are the player's own):\n"
           "  --rate HZ       44100 (default), 33075, 22050, 11025 or 8000\n"
           "  --quality NAME  the output format as the Options sheet names it, in any case:\n"
           "                  \"16Bit Stereo\" (default), \"16Bit Mono\", \"8Bit Stereo\" or\n"
           "                  \"8Bit Mono\"; 8-bit WAV holds unsigned samples as the player\n"
           "                  makes them, 8-bit FLAC the same sound as signed samples\n"
           "  --filter MODE   none (default), less or more\n"
           "  --volume N      0 to 64 (default 64)\n"
           "  --from N        start at arrangement entry N (default 0); the song must have it\n"
           "  --repeat N      play N more passes after the first, each from arrangement entry 0\n"
           "                  as the player does when a song ends (default 0, at most 1000)\n"
           "  --help          print this help\n"
           "\n"
           "Rendering stops after 4 hours of sound (14400 s) with a warning, whatever the song\n"
           "does. On a terminal, progress is shown on standard error.\n"
           "exit status: 0 written, 1 INPUT cannot be loaded or OUTPUT cannot be written,\n"
           "2 a bad option or value, or OUTPUT naming INPUT itself\n";
}
