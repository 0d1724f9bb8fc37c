#pragma once

#include <string>

// `path`'s last part (after the last '/') without its extension (from its last '.').
inline std::string BaseNameWithoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return base;
}
