#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Whole files for tests, read and written as bytes (no text translation).

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file at `path` with `bytes`, making the file when it is missing (its folder must
// exist).
inline void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// WriteFileBytes after making the folders above `path`; with `executable`, the file becomes a
// program that only its owner may read, write and run.
inline void WriteFileInFolders(const std::filesystem::path& path, std::string_view bytes,
                               bool executable = false) {
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}
