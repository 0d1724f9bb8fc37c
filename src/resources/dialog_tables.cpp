#include "resources/dialog_tables.h"

namespace {

using K = ControlKind;

constexpr ControlRow kMainControls[] = {
    {-1, K::EtchedFrame, "", 0, 0, 266, 1},
    {-1, K::EtchedFrame, "", 4, 4, 172, 76},
    {100, K::Static, "The Title", 8, 8, 164, 16},
    {-1, K::Static, "Filename:", 8, 24, 36, 8},
    {101, K::Static, "#", 48, 24, 44, 8},
    {-1, K::Static, "Type:", 8, 36, 36, 8},
    {102, K::Static, "#", 48, 36, 44, 8},
    {-1, K::StaticNoWrap, "Arr. Entries:", 8, 48, 36, 8},
    {103, K::Static, "#", 48, 48, 44, 8},
    {-1, K::Static, "Patterns:", 96, 24, 36, 8},
    {104, K::Static, "#", 136, 24, 36, 8},
    {-1, K::Static, "Channels:", 96, 36, 36, 8},
    {105, K::Static, "#", 136, 36, 36, 8},
    {-1, K::Static, "Instruments:", 96, 48, 36, 8},
    {106, K::Static, "#", 136, 48, 36, 8},
    {115, K::HorzSlider, "", 8, 60, 164, 16},
    {107, K::DefPushButton, "&Play", 4, 84, 28, 14},
    {108, K::PushButton, "&Stop", 32, 84, 28, 14},
    {111, K::PushButton, "<", 68, 84, 20, 14},
    {112, K::PushButton, ">", 88, 84, 20, 14},
    {109, K::PushButton, "<<", 116, 84, 20, 14},
    {113, K::PushButton, "=>", 136, 84, 20, 14},
    {110, K::PushButton, ">>", 156, 84, 20, 14},
    {117, K::VertSlider, "", 180, 4, 12, 88},
    {-1, K::StaticCentred, "&Vol.", 180, 92, 12, 8},
    {120, K::ToggleCheck, "&Disk", 220, 4, 40, 12},
    {121, K::ToggleCheck, "&Instr.", 220, 16, 40, 12},
    {118, K::ToggleCheck, "&Repeat 1", 220, 32, 40, 12},
    {122, K::ToggleCheck, "&Repeat", 220, 44, 40, 12},
    {114, K::ToggleRadio, "&Forward", 220, 60, 40, 12},
    {116, K::ToggleRadio, "&Backward", 220, 72, 40, 12},
    {119, K::ToggleRadio, "&Shuffle", 220, 84, 40, 12},
};

constexpr ControlRow kDiskControls[] = {
    {100, K::ListView, "", 4, 4, 256, 64},
};

constexpr ControlRow kInstrumentControls[] = {
    {100, K::ListBox, "", 4, 4, 256, 64},
};

constexpr ControlRow kWaitControls[] = {
    {101, K::EtchedFrame, "", 0, 0, 148, 16},
    {102, K::StaticCentred, "Please wait, while reading song titles...", 4, 4, 140, 8},
};

constexpr DialogTable kMain{"DLG_MAIN", "VorKalin", "Verdana", 8, 264, 115, kMainControls};
constexpr DialogTable kDisk{"DLG_DISK", "", "Verdana", 8, 264, 76, kDiskControls};
constexpr DialogTable kWait{"DLG_1", "", "Verdana", 8, 149, 17, kWaitControls};
constexpr DialogTable kInstruments{"DLG_INSTRUMENTS", "", "Verdana", 8, 264, 76,
                                   kInstrumentControls};

} // namespace

const DialogTable& DlgMain() { return kMain; }
const DialogTable& DlgDisk() { return kDisk; }
const DialogTable& DlgInstruments() { return kInstruments; }
const DialogTable& Dlg1() { return kWait; }
