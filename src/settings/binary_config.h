#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/atomic_file.h"

class BinaryValueStore;

// Every setting the player keeps between runs, in one fixed 349-byte record.
//
// The record's bytes are its stored format: packed, little-endian 32-bit signed integers, one
// byte for ShowSplash (so the four column widths after it sit at odd offsets). On/off fields
// hold 0 or 1 when written by the program; readers treat any non-zero value as on. The reserved
// fields are kept and saved back exactly as loaded. Only the user-interface thread touches it.
// Most fields sit at unaligned offsets: use them by name (the compiler knows they are packed),
// never through pointers or references to them.
#pragma pack(push, 1)
struct TBinaryConfig {
    std::int32_t WarnOnBadFile;
    std::int32_t LoadNamesOnSelection;
    std::int32_t MixRateIndex;
    std::int32_t QualityIndex;
    std::int32_t FilterIndex;
    std::int32_t Reserved14;
    std::int32_t Reserved18;
    std::int32_t Volume;
    std::int32_t RepeatOne;
    std::int32_t Shuffle;
    std::int32_t DiskVisible;
    std::int32_t InstrVisible;
    std::int32_t MinimizeToTray;
    std::int32_t Reserved34;
    std::int32_t Repeat;
    char PlaylistPath[260];
    std::int32_t CurrentTitleIndex;
    std::int32_t Forward;
    std::int32_t Backward;
    std::uint8_t ShowSplash;
    std::int32_t ColumnWidthFilename;
    std::int32_t ColumnWidthType;
    std::int32_t ColumnWidthModuleName;
    std::int32_t ColumnWidthPath;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little,
              "the settings record is stored as the little-endian bytes of this struct");
static_assert(sizeof(TBinaryConfig) == 349);
static_assert(offsetof(TBinaryConfig, Volume) == 0x1C);
static_assert(offsetof(TBinaryConfig, Repeat) == 0x38);
static_assert(offsetof(TBinaryConfig, PlaylistPath) == 0x3C);
static_assert(offsetof(TBinaryConfig, CurrentTitleIndex) == 0x140);
static_assert(offsetof(TBinaryConfig, Backward) == 0x148);
static_assert(offsetof(TBinaryConfig, ShowSplash) == 0x14C);
static_assert(offsetof(TBinaryConfig, ColumnWidthFilename) == 0x14D);
static_assert(offsetof(TBinaryConfig, ColumnWidthType) == 0x151);
static_assert(offsetof(TBinaryConfig, ColumnWidthModuleName) == 0x155);
static_assert(offsetof(TBinaryConfig, ColumnWidthPath) == 0x159);

// The program's one settings record. All zero bytes until SetConfigDefaults runs.
extern TBinaryConfig Config;

// The file name that the default playlist path adds to the start-up directory.
inline constexpr const char* kDefaultPlaylistName = "vorKalin.VPL";

// Writes every default into `config`, the default playlist path included: `startDirectory`
// joined with "vorKalin.VPL". When that does not fit the 260-byte field with its terminating
// zero, the default is "vorKalin.VPL" in `dataFolder` (the program's data folder, which the
// playlist window makes when it first writes there); when that does not fit either, or
// `dataFolder` is empty, the field stays empty (no playlist file), never cut. The reserved
// fields are left as they are.
void SetConfigDefaults(TBinaryConfig& config, const std::string& startDirectory,
                       const std::string& dataFolder);
// The same with the data folder that DataFolder() (platform/data_folder.h) names.
void SetConfigDefaults(TBinaryConfig& config, const std::string& startDirectory);

// What LoadConfig found.
struct ConfigLoad {
    // False when a stored value exists but could not be read (no permission, not a regular
    // file, a read error): saving over it would destroy the user's settings for good.
    bool mayReplaceStored = true;
    // Why the stored value could not be read; empty otherwise.
    std::string reason;
};

// Reads the stored value over `config`: at most 349 bytes replace the beginning of the record,
// the rest keeps what it held (the defaults, when SetConfigDefaults ran just before). The key
// is created when it is missing. A stored value longer than 349 bytes is ignored as a whole.
// Every loaded field that is out of its range (MixRateIndex outside 0..4, Volume outside 0..64,
// column widths <= 0, PlaylistPath without a NUL) keeps the value it held before the load.
ConfigLoad LoadConfig(TBinaryConfig& config, BinaryValueStore& store);

// Replaces the stored value with all 349 bytes of `config`. On failure the stored value stays
// as it was and the result says why.
FileWriteResult SaveConfig(const TBinaryConfig& config, BinaryValueStore& store);
