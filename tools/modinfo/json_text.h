#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string literal, quotes included. Bytes that are not valid UTF-8 become
// U+FFFD, so the result is always valid JSON in UTF-8.
std::string JsonString(std::string_view text);
