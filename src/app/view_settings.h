#pragma once

#include "platform/atomic_file.h"

#include <string>

// The settings of the windows that the settings value has no field for, kept in a small INI file
// of their own beside it, so the value stays byte for byte as it is. Off by default.
struct TViewSettings {
    bool PatternVisible = false;

    bool operator==(const TViewSettings&) const = default;
};

// The INI file's name, in the folder of the settings value.
inline constexpr const char* kViewSettingsFile = "Views.ini";
// A larger file is not the program's (it writes a few dozen bytes) and is not read.
inline constexpr long long kMaxViewSettingsBytes = 64 * 1024;

// The INI file beside the settings value at `valueLocation`.
std::string ViewSettingsPath(const std::string& valueLocation);
// The settings read from the INI file at `path` (through QSettings); the defaults where the file
// is missing, is not a regular file, is larger than kMaxViewSettingsBytes or lacks a key.
TViewSettings LoadViewSettings(const std::string& path);
// Writes the settings as the whole new content of the INI file at `path`, atomically (see
// WriteFileAtomically): a target that is not a regular file is refused and stays as it is, and
// nothing is left behind on failure. The folder must exist.
FileWriteResult SaveViewSettings(const TViewSettings& settings, const std::string& path);
