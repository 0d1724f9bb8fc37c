/*
 * Checks UTF-8 text and escapes it for JSON. Utf8SequenceLength decodes one sequence at index i,
 * which must lie inside the text, and returns its byte count, or 0 when the sequence is malformed.
 * IsValidUtf8 and JsonString both walk the text with it, and JsonString replaces each byte that
 * starts no valid sequence with U+FFFD.
 */
#include "json_text.h"

#include <cstdio>

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n;
    char32_t min;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
    } else
        return 0;
    if (i + n > text.size())
        return 0;
    // 0x7F >> n keeps the lead byte's payload bits: 5 bits for n = 2, 4 for n = 3 and 3 for n = 4.
    char32_t c = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // This rejects overlong forms, such as C0 80 decoding to 0, which is below 0x80. It also
    // rejects values above U+10FFFF and surrogate halves.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
            ++i;
        } else if (b < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
            ++i;
        } else if (const std::size_t n = Utf8SequenceLength(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Advancing a single byte lets decoding resume at the byte right after the bad one.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
    return out;
}
