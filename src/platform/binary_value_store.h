#pragma once

#include <cstddef>
#include <string>

#include "platform/atomic_file.h"

// Where the program keeps its one binary settings value between runs.
//
// The value is a file, `$XDG_CONFIG_HOME/Orvendahl/VorKalin/V1.0BETA/BinaryConfig`, holding
// exactly the value's bytes. Without an absolute XDG_CONFIG_HOME the folder is `~/.config`,
// where `~` is HOME, or the user's home folder from the user database when HOME is not an
// absolute path. The folders stand for the value's key: opening the key creates them (mode
// 0700). When the value file is a symbolic link, the value is read and replaced where it leads.
class BinaryValueStore {
public:
    // What Query found.
    struct Value {
        enum class Status {
            Present,    // `bytes` holds the value
            Missing,    // there is no value yet
            TooLong,    // the value holds more bytes than asked for; `bytes` is empty
            Unreadable, // a value exists but cannot be read; `reason` says why
        };
        Status status = Status::Missing;
        std::string bytes;
        std::string reason;
    };

    virtual ~BinaryValueStore() = default;

    // Creates the folders of the key when they are missing. Returns false when that fails.
    virtual bool CreateKey() = 0;

    // Reads the stored value when it holds at most `limit` bytes.
    virtual Value Query(std::size_t limit) = 0;

    // Replaces the stored value by `bytes`, never leaving a half-written value behind. On
    // failure the old value stays and the result says why.
    virtual FileWriteResult Set(const std::string& bytes) = 0;

    // Where the value lives, for messages to the user (the value file's path).
    virtual std::string Location() const = 0;
};

// The store on the file system, as described above.
class FileBinaryValueStore final : public BinaryValueStore {
public:
    // The value file in the user's configuration folder.
    FileBinaryValueStore();
    // A value file at `filePath`; its folder is the key. Tests use it.
    explicit FileBinaryValueStore(std::string filePath);

    bool CreateKey() override;
    Value Query(std::size_t limit) override;
    FileWriteResult Set(const std::string& bytes) override;
    std::string Location() const override { return FilePath_; }

    const std::string& FilePath() const { return FilePath_; }

    // The user's configuration folder as described above, without a trailing '/'.
    static std::string ConfigHome();

private:
    std::string FilePath_;
};
