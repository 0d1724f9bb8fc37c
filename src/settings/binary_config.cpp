/*
 * Fills, loads, checks and saves the one packed settings record. Integer defaults and allowed
 * ranges are kept as tables of field offsets, and GetInt and SetInt copy four bytes at an offset,
 * so unaligned packed fields are never reached through misaligned pointers. LoadConfig expects the
 * record to hold its defaults already: it keeps a copy of them, lays the stored bytes over the
 * record, then puts back from that copy any field that is out of range. SaveConfig writes the
 * record's raw bytes, which are the stored format.
 */
#include "settings/binary_config.h"

#include "platform/binary_value_store.h"
#include "platform/current_directory.h"
#include "platform/data_folder.h"

#include <cstring>

TBinaryConfig Config{};

namespace {

// Integer fields are named by their offset and copied with memcpy: most of them are unaligned,
// and a pointer to such a member would read it as if it were aligned.
struct IntDefault {
    std::size_t offset;
    std::int32_t value;
};

// offsetof gives the byte offset of a member; TBinaryConfig is a struct of plain fields, so this
// is valid even though it is packed.
#define FIELD(name) offsetof(TBinaryConfig, name)

// Defaults of the integer fields; the reserved fields and CurrentTitleIndex keep their zero.
constexpr IntDefault kIntDefaults[] = {
    {FIELD(WarnOnBadFile), 0},
    {FIELD(LoadNamesOnSelection), 0},
    {FIELD(MixRateIndex), 0},
    {FIELD(QualityIndex), 0},
    {FIELD(FilterIndex), 1},
    {FIELD(Volume), 64},
    {FIELD(RepeatOne), 0},
    {FIELD(Shuffle), 0},
    {FIELD(DiskVisible), 1},
    {FIELD(InstrVisible), 0},
    {FIELD(MinimizeToTray), 1},
    {FIELD(Repeat), 1},
    {FIELD(Forward), 1},
    {FIELD(Backward), 0},
    {FIELD(ColumnWidthFilename), 100},
    {FIELD(ColumnWidthType), 100},
    {FIELD(ColumnWidthModuleName), 100},
    {FIELD(ColumnWidthPath), 100},
};

struct IntRange {
    std::size_t offset;
    std::int32_t low;
    std::int32_t high;
};

// The largest int32 value, so a range of 1..kMax turns away only zero and negative widths.
constexpr std::int32_t kMax = 0x7FFFFFFF;

// Fields whose stored value must lie in a range; anything else falls back to the default.
constexpr IntRange kIntRanges[] = {
    {FIELD(MixRateIndex), 0, 4},
    {FIELD(Volume), 0, 64},
    {FIELD(ColumnWidthFilename), 1, kMax},
    {FIELD(ColumnWidthType), 1, kMax},
    {FIELD(ColumnWidthModuleName), 1, kMax},
    {FIELD(ColumnWidthPath), 1, kMax},
};

#undef FIELD

// Copies four bytes out of the record at `offset`; offset 0x1C, for example, reads Volume.
std::int32_t GetInt(const TBinaryConfig& config, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&config) + offset, sizeof value);
    return value;
}

void SetInt(TBinaryConfig& config, std::size_t offset, std::int32_t value) {
    std::memcpy(reinterpret_cast<char*>(&config) + offset, &value, sizeof value);
}

} // namespace

void SetConfigDefaults(TBinaryConfig& config, const std::string& startDirectory,
                       const std::string& dataFolder) {
    for (const auto& d : kIntDefaults)
        SetInt(config, d.offset, d.value);
    config.ShowSplash = 1;
    // Zeroing the whole field first supplies the terminating NUL, because the copy below writes
    // only the path's characters.
    std::memset(config.PlaylistPath, 0, sizeof config.PlaylistPath);
    std::string path = JoinPath(startDirectory, kDefaultPlaylistName);
    // Example: a joined path of 260 characters or more cannot fit with its NUL, so the data-folder
    // path is tried instead; if that is also too long, the copy below is skipped and the field
    // stays all zero.
    if (path.size() >= sizeof config.PlaylistPath)
        path = dataFolder.empty() ? std::string() : JoinPath(dataFolder, kDefaultPlaylistName);
    if (path.size() < sizeof config.PlaylistPath)
        std::memcpy(config.PlaylistPath, path.data(), path.size());
}

void SetConfigDefaults(TBinaryConfig& config, const std::string& startDirectory) {
    SetConfigDefaults(config, startDirectory, DataFolder());
}

ConfigLoad LoadConfig(TBinaryConfig& config, BinaryValueStore& store) {
    store.CreateKey();
    const BinaryValueStore::Value stored = store.Query(sizeof(TBinaryConfig));
    if (stored.status == BinaryValueStore::Value::Status::Unreadable)
        return {false, stored.reason};
    // Any status other than Present and Unreadable leaves the record untouched and allows saving
    // over the store.
    if (stored.status != BinaryValueStore::Value::Status::Present)
        return {};
    // The values from before the load, kept so that rejected fields can be put back.
    const TBinaryConfig defaults = config;
    // Copies only as many bytes as were stored, so a shorter record leaves the fields after it at
    // their defaults.
    std::memcpy(&config, stored.bytes.data(), stored.bytes.size());

    // Example: a stored Volume of 200 lies outside 0..64, so Volume goes back to its value from
    // before the load, 64 after SetConfigDefaults.
    for (const auto& r : kIntRanges) {
        const std::int32_t v = GetInt(config, r.offset);
        if (v < r.low || v > r.high)
            SetInt(config, r.offset, GetInt(defaults, r.offset));
    }
    // A path field with no NUL in all 260 bytes could not be used as a C string, so the whole
    // field returns to its earlier content.
    if (std::memchr(config.PlaylistPath, 0, sizeof config.PlaylistPath) == nullptr) {
        std::memcpy(config.PlaylistPath, defaults.PlaylistPath, sizeof config.PlaylistPath);
    }
    return {};
}

// The in-memory bytes of the record are the stored format, so they are passed on with no
// conversion.
FileWriteResult SaveConfig(const TBinaryConfig& config, BinaryValueStore& store) {
    return store.Set(std::string(reinterpret_cast<const char*>(&config), sizeof config));
}
