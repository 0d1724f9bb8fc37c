#pragma once

#include <string>
#include <string_view>

// Text conversion between the OEM code page of module files (code page 437) and the program's
// own text encoding (UTF-8, the locale's encoding on Linux).

// Converts CP437 bytes to UTF-8. Conversion stops at the first NUL byte. Every byte maps to
// exactly one character, so the result may be longer than the input.
std::string OemToChar(std::string_view oem);

// Converts UTF-8 text to CP437. Characters that CP437 cannot show, and malformed UTF-8, become
// '?'. The result never holds a NUL byte.
std::string CharToOem(std::string_view utf8);
