#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Readers of the raw text fields in module file headers.
//
// Titles and instrument names in module files are bytes of the OEM code page (code page 437);
// these readers hand them back unchanged, each cut at its first NUL byte. They read only inside
// the given bytes: a field that lies past the end of a truncated file is missing, never read.

struct ModuleHeaderText {
    std::string title;
    // Names in the file's order, as far as the file holds them; a name that is not there is
    // missing from the end of the list.
    std::vector<std::string> names;
};

// Title (bytes 0-19) and the sample names (22 bytes at 20 + 30 * i) of an Amiga module with
// `sampleCount` samples (31, or 15 for the oldest modules).
std::optional<ModuleHeaderText> ReadModHeaderText(std::span<const std::uint8_t> file,
                                                  int sampleCount);

// Title (bytes 0-27) and sample names (28 bytes at 48 in each instrument header, found through
// the instrument parapointers) of a ScreamTracker 3 module. Empty when the file has no "SCRM"
// signature.
std::optional<ModuleHeaderText> ReadS3mHeaderText(std::span<const std::uint8_t> file);

// Title (bytes 17-36) and instrument names (22 bytes at 4 in each instrument header, found by
// walking the patterns and instruments) of an extended module. Empty when the file has no
// "Extended Module: " signature. Only the usual layout of version 1.04 has names; the title of
// any version is read.
std::optional<ModuleHeaderText> ReadXmHeaderText(std::span<const std::uint8_t> file);
