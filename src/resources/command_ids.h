#pragma once

// Command ids shared by the main dialog's controls, the menus and the tray icon.
namespace cmd {
// Main dialog controls.
inline constexpr int Title = 100;
inline constexpr int FileName = 101;
inline constexpr int Type = 102;
inline constexpr int Arrangement = 103;
inline constexpr int Patterns = 104;
inline constexpr int Channels = 105;
inline constexpr int Instruments = 106;
inline constexpr int Play = 107;
inline constexpr int Stop = 108;
inline constexpr int PreviousTitle = 109;
inline constexpr int NextTitle = 110;
inline constexpr int StepBack = 111;
inline constexpr int StepForward = 112;
inline constexpr int Auto = 113;
inline constexpr int Forward = 114;
inline constexpr int PositionSlider = 115;
inline constexpr int Backward = 116;
inline constexpr int VolumeSlider = 117;
inline constexpr int RepeatOne = 118;
inline constexpr int Shuffle = 119;
inline constexpr int Disk = 120;
inline constexpr int Instr = 121;
inline constexpr int Repeat = 122;

// Quit, window visibility and help.
inline constexpr int Quit = 1100;
inline constexpr int WindowDisk = 1101;
inline constexpr int WindowInstruments = 1102;
inline constexpr int HelpTopics = 1103;
inline constexpr int WindowPattern = 1104;

// Playlist commands.
inline constexpr int Empty = 1510;
inline constexpr int DiskPlay = 2100;
inline constexpr int DiskAddFile = 2101;
inline constexpr int DiskDelete = 2102;
inline constexpr int DiskNewOpenForwarded = 2103;
inline constexpr int DiskNewOpen = 2104;
inline constexpr int DiskSave = 2105;
inline constexpr int DiskSaveAs = 2106;
inline constexpr int RetrieveNames = 4711;

// Tray menu and its twins in the main menu.
inline constexpr int ShowApp = 3100;
inline constexpr int MenuNextTitle = 3101;
inline constexpr int MenuPreviousTitle = 3102;
inline constexpr int MenuAuto = 3103;
inline constexpr int MenuShuffle = 3104;
inline constexpr int MenuRepeatOne = 3105;
inline constexpr int Preferences = 3106;
inline constexpr int Info = 3107;
inline constexpr int MenuRepeat = 3108;
inline constexpr int MenuForward = 3200;
inline constexpr int MenuBackward = 3201;
} // namespace cmd

// The main dialog's timer id; also the tray icon's id.
inline constexpr int kTimerId = 4711;
inline constexpr int kTrayIconId = 4711;
