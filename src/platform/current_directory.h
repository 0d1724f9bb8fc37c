#pragma once

#include <optional>
#include <string>

// The process's current working directory as the OS gives its bytes, or nothing when it cannot
// be read (for example when it was removed).
std::optional<std::string> CurrentDirectory();

// Joins a folder and a name with one '/' between them.
std::string JoinPath(const std::string& folder, const std::string& name);
