/*
 * Holds the program's menus as constant tables of id and text rows, where a row with id 0 and a
 * null text marks a separator, and hands them out as spans. The main menu bar is a table of
 * popups, each pointing at an item table of its own; the tray and playlist menus are flat item
 * lists. The arrays have static storage, so every returned span stays valid for the whole run.
 */
#include "resources/menu_tables.h"

#include "resources/command_ids.h"

namespace {

// The tray menu starts with the command that brings the window back, then groups the title, repeat
// and direction commands between separators before the dialog and quit items.
constexpr MenuItemRow kTna[] = {
    {cmd::ShowApp, "&Show App"},
    {0, nullptr},
    {cmd::MenuNextTitle, "&Next Title"},
    {cmd::MenuPreviousTitle, "&Previous Title"},
    {cmd::MenuAuto, "&Auto"},
    {0, nullptr},
    {cmd::MenuRepeat, "&Repeat"},
    {cmd::MenuRepeatOne, "&Repeat 1"},
    {0, nullptr},
    {cmd::MenuShuffle, "&Shuffle"},
    {cmd::MenuForward, "&Forward"},
    {cmd::MenuBackward, "&Backward"},
    {0, nullptr},
    {cmd::Preferences, "&Preferences..."},
    {cmd::Info, "&Info..."},
    {cmd::Quit, "&Quit"},
};

constexpr MenuItemRow kMainDisk[] = {
    {cmd::DiskNewOpen, "&New/Open..."},
    {cmd::DiskSave, "&Save"},
    {cmd::DiskSaveAs, "Save &As..."},
    {cmd::Empty, "&Empty"},
    {0, nullptr},
    {cmd::Quit, "E&xit"},
};

constexpr MenuItemRow kMainOptions[] = {
    {cmd::MenuRepeat, "&Repeat"},
    {cmd::MenuRepeatOne, "&Repeat 1"},
    {0, nullptr},
    {cmd::MenuShuffle, "&Shuffle"},
    {cmd::MenuForward, "&Forward"},
    {cmd::MenuBackward, "&Backward"},
    {0, nullptr},
    {cmd::Preferences, "&Preferences"},
};

constexpr MenuItemRow kMainWindows[] = {
    {cmd::WindowDisk, "&Disk"},
    {cmd::WindowInstruments, "&Instruments"},
    {cmd::WindowPattern, "&Pattern"},
};

constexpr MenuItemRow kMainHelp[] = {
    {cmd::HelpTopics, "&Help Topics"},
    {0, nullptr},
    {cmd::Info, "&About..."},
};

// Each popup's span is made from an array above, so the popup carries its item count with it and
// needs no separate length field.
constexpr MenuPopupRow kMain[] = {
    {"&Disk", kMainDisk},
    {"&Options", kMainOptions},
    {"&Windows", kMainWindows},
    {"&Help", kMainHelp},
};

constexpr MenuItemRow kDisk[] = {
    {cmd::DiskPlay, "&Play"},
    {0, nullptr},
    {cmd::DiskAddFile, "&Add File..."},
    {cmd::DiskDelete, "&Delete"},
    {0, nullptr},
    {cmd::DiskNewOpen, "&New/Open..."},
    {cmd::DiskSave, "&Save"},
    {cmd::DiskSaveAs, "&Save As..."},
    {cmd::Empty, "&Empty"},
    {0, nullptr},
    {cmd::RetrieveNames, "&Retrieve Module-Names"},
};

} // namespace

// The array converts to a span over all of its rows, separators included, so whoever builds the
// menu has to treat id 0 rows as separators.
std::span<const MenuItemRow> MnuTna() {
    return kTna;
}
std::span<const MenuPopupRow> MnuMain() {
    return kMain;
}
std::span<const MenuItemRow> MnuDisk() {
    return kDisk;
}
