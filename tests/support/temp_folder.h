#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Path is empty when the folder could not be made.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorkalin-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            Path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return (Path / name).string(); }
    std::string File(const std::string& name) const { return *this / name; }

    // Names of every entry in the folder.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(Path))
            names.push_back(item.path().filename().string());
        return names;
    }

    std::filesystem::path Path;
};
