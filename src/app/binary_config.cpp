/*
 * Holds the program's settings as one fixed-layout record and moves it to and from a binary value
 * store byte for byte. SetConfigDefaults fills the record first. LoadConfig then overlays the
 * stored bytes and puts back the prior value of any range-checked field that is out of range, and
 * of a path without a terminating zero. SaveConfig writes the record's raw bytes, so what it
 * writes has the layout LoadConfig reads.
 */
#include "app/binary_config.h"

#include "platform/binary_value_store.h"
#include "platform/current_directory.h"

#include <cstring>

// Zero-initialised until SetConfigDefaults or LoadConfig writes to it.
TBinaryConfig Config{};

namespace {

// Pairs a member pointer with its value, so one loop in SetConfigDefaults can set every listed
// field.
struct IntDefault {
    std::int32_t TBinaryConfig::*field;
    std::int32_t value;
};

// Defaults of the integer fields; the reserved fields and CurrentTitleIndex keep their zero.
constexpr IntDefault kIntDefaults[] = {
    {&TBinaryConfig::WarnOnBadFile, 0},
    {&TBinaryConfig::LoadNamesOnSelection, 0},
    {&TBinaryConfig::MixRateIndex, 0},
    {&TBinaryConfig::QualityIndex, 0},
    {&TBinaryConfig::FilterIndex, 1},
    {&TBinaryConfig::Volume, 64},
    {&TBinaryConfig::RepeatOne, 0},
    {&TBinaryConfig::Shuffle, 0},
    {&TBinaryConfig::DiskVisible, 1},
    {&TBinaryConfig::InstrVisible, 0},
    {&TBinaryConfig::MinimizeToTray, 1},
    {&TBinaryConfig::Repeat, 1},
    {&TBinaryConfig::Forward, 1},
    {&TBinaryConfig::Backward, 0},
    {&TBinaryConfig::ColumnWidthFilename, 100},
    {&TBinaryConfig::ColumnWidthType, 100},
    {&TBinaryConfig::ColumnWidthModuleName, 100},
    {&TBinaryConfig::ColumnWidthPath, 100},
};

// Bounds are inclusive; fields not listed are taken as stored.
struct IntRange {
    std::int32_t TBinaryConfig::*field;
    std::int32_t low;
    std::int32_t high;
};

// Largest int32: a column width only has to be at least 1.
constexpr std::int32_t kMax = 0x7FFFFFFF;

// Fields whose stored value must lie in a range; anything else falls back to the default.
constexpr IntRange kIntRanges[] = {
    {&TBinaryConfig::MixRateIndex, 0, 4},
    {&TBinaryConfig::Volume, 0, 64},
    {&TBinaryConfig::ColumnWidthFilename, 1, kMax},
    {&TBinaryConfig::ColumnWidthType, 1, kMax},
    {&TBinaryConfig::ColumnWidthModuleName, 1, kMax},
    {&TBinaryConfig::ColumnWidthPath, 1, kMax},
};

} // namespace

void SetConfigDefaults(TBinaryConfig& config, const std::string& startDirectory) {
    for (const auto& d : kIntDefaults) config.*d.field = d.value;
    config.ShowSplash = 1;
    // The path must fit with its terminating zero: a buffer of N bytes takes at most N-1
    // characters. A longer path leaves PlaylistPath all zeros.
    const std::string path = JoinPath(startDirectory, kDefaultPlaylistName);
    std::memset(config.PlaylistPath, 0, sizeof config.PlaylistPath);
    if (path.size() < sizeof config.PlaylistPath) {
        std::memcpy(config.PlaylistPath, path.data(), path.size());
    }
}

void LoadConfig(TBinaryConfig& config, BinaryValueStore& store) {
    store.CreateKey();
    bool longer = false;
    const auto bytes = store.Query(sizeof(TBinaryConfig), &longer);
    // With nothing stored, or more bytes than the record holds, config keeps what it had.
    if (!bytes || longer) return;
    // Snapshot taken before the overlay, so a rejected field returns to the value it held before
    // loading, which is its default when SetConfigDefaults ran first.
    const TBinaryConfig defaults = config;
    std::memcpy(&config, bytes->data(), bytes->size());

    for (const auto& r : kIntRanges) {
        const std::int32_t v = config.*r.field;
        if (v < r.low || v > r.high) config.*r.field = defaults.*r.field;
    }
    // Without a zero in the buffer the path would run past its end when read as a string.
    if (std::memchr(config.PlaylistPath, 0, sizeof config.PlaylistPath) == nullptr) {
        std::memcpy(config.PlaylistPath, defaults.PlaylistPath, sizeof config.PlaylistPath);
    }
}

bool SaveConfig(const TBinaryConfig& config, BinaryValueStore& store) {
    return store.Set(std::string(reinterpret_cast<const char*>(&config), sizeof config));
}
