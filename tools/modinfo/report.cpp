/*
 * Turns a Report into its two printed forms: TextLine for people on a terminal and JsonLine for
 * programs. TerminalText walks a string one byte or one UTF-8 sequence at a time, using
 * Utf8SequenceLength, so that raw file paths print readably and can be read back to their bytes.
 * Titles and instrument names go through JsonString in both forms. Each form stops early with the
 * error when one is set, and shows a duration either as a lower bound, when it reached its
 * ceiling, or as a measured value.
 */
#include "report.h"

#include "json_text.h"

#include <cstdio>

namespace {

// Writes the byte as backslash, x and two lower-case hex digits, e.g. 0x1B gives "\x1b"; the
// 8-byte buffer holds those four characters and the terminator.
void AppendHexEscape(std::string& out, unsigned char b) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", b);
    out += escape;
}

// Formats one double with a printf `format`; snprintf truncates to 31 characters rather than
// overrunning the buffer.
std::string Seconds(double seconds, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, seconds);
    return text;
}

} // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Escaping the backslash itself is what makes the output reversible: a "\x1b" in the
        // result then always stands for an escaped byte, never for text that was in the input.
        if (b == '\\') {
            out += "\\\\";
            ++i;
        } else if (b == '\n' || b == '\r' || b == '\t') {
            out += b == '\n' ? "\\n" : b == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            AppendHexEscape(out, b);
            ++i;
        } else {
            const std::size_t n = Utf8SequenceLength(text, i);
            // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
            const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            // An invalid byte is escaped alone and the scan resumes at the next byte, which may
            // start a valid sequence; a C1 control escapes both of its bytes, e.g. C2 85 becomes
            // "\xc2\x85".
            if (n == 0 || c1) {
                const std::size_t count = n == 0 ? 1 : n;
                for (std::size_t k = 0; k < count; ++k)
                    AppendHexEscape(out, static_cast<unsigned char>(text[i + k]));
                i += count;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
    }
    return out;
}

std::string TextLine(const Report& r) {
    if (!r.error.empty())
        return "vorkalin-modinfo: " + TerminalText(r.file) + ": " + r.error;
    // Only the path goes through TerminalText; the title is shown quoted through JsonString, with
    // its own escapes.
    std::string line = TerminalText(r.file) + ": title " + JsonString(r.title) + ", song length " +
                       std::to_string(r.info.songLength) + ", patterns " +
                       std::to_string(r.info.numPatterns) + ", channels " +
                       std::to_string(r.info.numChannels) + ", instruments " +
                       std::to_string(r.info.numInstruments);
    // A duration that reached its ceiling is a lower bound, printed with %.10g so that a whole
    // number such as 14400.0 shows as 14400.
    if (r.duration && r.duration->reachedCeiling) {
        line += ", duration longer than " + Seconds(r.duration->seconds, "%.10g") + " s";
    } else if (r.duration) {
        line += ", duration " + Seconds(r.duration->seconds, "%.3f") + " s";
    }
    line += ", names [";
    for (std::size_t i = 0; i < r.instrumentNames.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += JsonString(r.instrumentNames[i]);
    }
    line += "]";
    return line;
}

std::string JsonLine(const Report& r) {
    std::string line = "{\"file\":" + JsonString(r.file);
    // fileBytes appears only when JsonString had to replace bytes with U+FFFD, so whenever the
    // "file" string alone names the path exactly, it is the only form given.
    if (!IsValidUtf8(r.file)) {
        line += ",\"fileBytes\":[";
        for (std::size_t i = 0; i < r.file.size(); ++i) {
            if (i > 0)
                line += ",";
            line += std::to_string(static_cast<unsigned char>(r.file[i]));
        }
        line += "]";
    }
    // An error report carries only file, fileBytes when needed, and error; none of the module
    // fields follow.
    if (!r.error.empty())
        return line + ",\"error\":" + JsonString(r.error) + "}";
    line += ",\"title\":" + JsonString(r.title) +
            ",\"songLength\":" + std::to_string(r.info.songLength) +
            ",\"patterns\":" + std::to_string(r.info.numPatterns) +
            ",\"channels\":" + std::to_string(r.info.numChannels) +
            ",\"instruments\":" + std::to_string(r.info.numInstruments) + ",\"instrumentNames\":[";
    for (std::size_t i = 0; i < r.instrumentNames.size(); ++i) {
        if (i > 0)
            line += ",";
        line += JsonString(r.instrumentNames[i]);
    }
    line += "]";
    // The same choice as in TextLine, with more decimals for a measured duration: 12.5 seconds
    // prints as 12.500000.
    if (r.duration && r.duration->reachedCeiling) {
        line += ",\"durationLongerThan\":" + Seconds(r.duration->seconds, "%.10g");
    } else if (r.duration) {
        line += ",\"durationSeconds\":" + Seconds(r.duration->seconds, "%.6f");
    }
    return line + "}";
}
