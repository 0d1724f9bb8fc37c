/*
 * Holds the dialog layouts as constant tables. Each DialogTable names a dialog and gives its
 * caption, a font and size, two numbers and its rows of controls. Each ControlRow gives an id, a
 * control kind, a text and four numbers. The accessors at the end return references to these
 * constexpr objects, which have static storage, so the references stay valid for the whole program
 * and nothing is built at run time.
 */
#include "resources/dialog_tables.h"

namespace {

using K = ControlKind;

// The ids equal the cmd constants, from Title (100) to Repeat (122). Rows with -1 are labels and
// frames that carry no id. The letter after '&' in a text is the control's mnemonic.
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

// Ids belong to one dialog only, so this list's id 100 does not clash with the main dialog's 100.
constexpr ControlRow kDiskControls[] = {
    {100, K::ListView, "", 4, 4, 256, 64},
};

constexpr ControlRow kInstrumentControls[] = {
    {100, K::ListBox, "", 4, 4, 256, 64},
};

// The wait dialog numbers its frame and its text 101 and 102 rather than giving them -1.
constexpr ControlRow kWaitControls[] = {
    {101, K::EtchedFrame, "", 0, 0, 148, 16},
    {102, K::StaticCentred, "Please wait, while reading song titles...", 4, 4, 140, 8},
};

// Three labelled combo boxes, ids 100 to 102, in two group boxes. The static with id 107 starts
// with an empty text.
constexpr ControlRow kMidasControls[] = {
    {-1, K::GroupBox, "Output:", 4, 4, 144, 48},
    {-1, K::StaticRight, "&Quality:", 8, 20, 56, 8},
    {100, K::ComboBox, "", 68, 16, 76, 40},
    {-1, K::StaticRight, "&Mixrate:", 8, 36, 56, 8},
    {101, K::ComboBox, "", 68, 32, 76, 44},
    {-1, K::GroupBox, "Manipulations:", 4, 56, 144, 32},
    {-1, K::StaticRight, "&Filter:", 8, 72, 56, 8},
    {102, K::ComboBox, "", 68, 68, 76, 44},
    {-1, K::GroupBox, "MIDAS Version:", 4, 92, 144, 44},
    {-1, K::Static, "This compilation works with the following version of the MIDAS library:", 8,
     104, 136, 16},
    {107, K::Static, "", 8, 124, 136, 8},
};

// The check boxes' ids do not follow their order on screen: 105, 106, 107, then 101.
constexpr ControlRow kPrefControls[] = {
    {-1, K::GroupBox, "Internal:", 4, 4, 188, 40},
    {105, K::CheckBox, "&Load module-names on selection", 8, 16, 180, 12},
    {106, K::CheckBox, "&Warn on bad file", 8, 28, 180, 12},
    {-1, K::GroupBox, "External:", 4, 48, 188, 40},
    {107, K::CheckBox, "&Minimize to TNA", 8, 60, 180, 12},
    {101, K::CheckBox, "Show splash-window on startup", 8, 72, 180, 12},
};

// The icon row's text, "ICO_MAIN", names the icon to show rather than a caption. Both push
// buttons, 105 and 106, carry their whole text as the label.
constexpr ControlRow kInfoControls[] = {
    {100, K::Icon, "ICO_MAIN", 8, 8, 21, 20},
    {101, K::StaticNoWrap, "vorKalin 1.2 Mod-Player", 40, 8, 189, 10},
    {-1, K::Static, "Written by the vorKalin developers at Orvendahl,", 40, 24, 189, 8},
    {-1, K::Static, "who developed it in 2024.", 40, 34, 189, 8},
    {-1, K::Static, "Free to use, copy and pass on unchanged.", 40, 44, 189, 8},
    {-1, K::Static,
     "Its sound library plays modules through libopenmpt, by the OpenMPT developers, and "
     "SDL.",
     8, 64, 221, 24},
    {105, K::PushButton, "vorkalin-users@lists.example.org", 8, 94, 221, 14},
    {103, K::Static, "For new releases of this software surf to the following URL:", 8, 120, 221,
     16},
    {106, K::PushButton, "https://vorkalin.example.org/", 8, 140, 221, 14},
    {104, K::Static, "Orvendahl, 2024", 8, 170, 221, 8},
    {1, K::DefPushButton, "&OK", 94, 196, 50, 14},
};

// The first string is the name the table is known by, the second its caption; only this table,
// kWait's sibling tables aside, and the About table have a caption.
constexpr DialogTable kMain{"DLG_MAIN", "VorKalin", "Verdana", 8, 264, 115, kMainControls};
constexpr DialogTable kDisk{"DLG_DISK", "", "Verdana", 8, 264, 76, kDiskControls};
constexpr DialogTable kWait{"DLG_1", "", "Verdana", 8, 149, 17, kWaitControls};
// The instruments dialog has the same size as the disk dialog, and both hold a single list with id
// 100.
constexpr DialogTable kInstruments{"DLG_INSTRUMENTS",  "", "Verdana", 8, 264, 76,
                                   kInstrumentControls};
constexpr DialogTable kMidas{"DLG_2", "", "Verdana", 8, 149, 141, kMidasControls};
constexpr DialogTable kPref{"DLG_3", "", "Verdana", 8, 194, 89, kPrefControls};
constexpr DialogTable kInfo{"DLG_INFO", "About...", "Verdana", 8, 237, 220, kInfoControls};

} // namespace

const DialogTable& DlgMain() {
    return kMain;
}
const DialogTable& DlgDisk() {
    return kDisk;
}
const DialogTable& DlgInstruments() {
    return kInstruments;
}
// These three accessor names do not say their content: Dlg1 is the wait dialog, Dlg2 the output
// and mixing settings, and Dlg3 the preferences.
const DialogTable& Dlg1() {
    return kWait;
}
const DialogTable& Dlg2() {
    return kMidas;
}
const DialogTable& Dlg3() {
    return kPref;
}
const DialogTable& DlgInfo() {
    return kInfo;
}
