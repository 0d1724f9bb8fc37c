#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Letter case of ASCII text, the same in every locale: only 'a' to 'z' and 'A' to 'Z' have a
// case; every other byte, also of UTF-8 sequences, is compared and kept as it is.

inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its ASCII letters in upper case.
inline std::string AsciiUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return AsciiUpper(c); });
    return text;
}

// Whether `a` and `b` are equal when the case of ASCII letters is ignored.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}
