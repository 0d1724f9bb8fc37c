#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Where the program keeps its one binary settings value between runs.
//
// The value is a file, `$XDG_CONFIG_HOME/Orvendahl/VorKalin/V1.0BETA/BinaryConfig` (with
// `~/.config` when XDG_CONFIG_HOME is not set to an absolute path), holding exactly the value's
// bytes. The folders stand for the value's key: opening the key creates them (mode 0700).
class BinaryValueStore {
public:
    virtual ~BinaryValueStore() = default;

    // Creates the folders of the key when they are missing. Returns false when that fails.
    virtual bool CreateKey() = 0;

    // Returns the stored bytes, at most `limit` of them, or nothing when there is no value or it
    // cannot be read. `*longer` is set when the value holds more than `limit` bytes.
    virtual std::optional<std::string> Query(std::size_t limit, bool* longer) = 0;

    // Replaces the stored value by `bytes`, never leaving a half-written value behind.
    // Returns false when the value could not be replaced; the old value then stays.
    virtual bool Set(const std::string& bytes) = 0;
};

// The store on the file system, as described above.
class FileBinaryValueStore final : public BinaryValueStore {
public:
    // The value file in the user's configuration folder.
    FileBinaryValueStore();
    // A value file at `filePath`; its folder is the key. Tests use it.
    explicit FileBinaryValueStore(std::string filePath);

    bool CreateKey() override;
    std::optional<std::string> Query(std::size_t limit, bool* longer) override;
    bool Set(const std::string& bytes) override;

    const std::string& FilePath() const { return FilePath_; }

private:
    std::string FilePath_;
};
