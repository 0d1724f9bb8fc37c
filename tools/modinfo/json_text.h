#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` as a JSON string literal, quotes included. Bytes that are not valid UTF-8 become
// U+FFFD, so the result is always valid JSON in UTF-8.
std::string JsonString(std::string_view text);

// Length of the valid UTF-8 sequence that starts at text[i] (1 to 4 bytes), or 0 when none
// does: a stray continuation byte, a cut or overlong sequence, a surrogate or a code point
// above U+10FFFF. `i` must be below text.size().
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// True when all of `text` is valid UTF-8, so that JsonString keeps every byte of it.
bool IsValidUtf8(std::string_view text);
