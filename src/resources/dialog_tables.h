#pragma once

#include <span>

// The program's dialog layouts as tables, in dialog units (see ui/dialog_units.h).

enum class ControlKind {
    EtchedFrame,   // an etched rectangle (a rule when one unit high)
    Static,        // a text, wrapped at the width of its rectangle
    StaticNoWrap,  // a text on one line
    StaticCentred, // a centred text on one line
    HorzSlider,    // a horizontal slider with ticks
    VertSlider,    // a vertical slider without ticks
    DefPushButton, // the default push button
    PushButton,    // a push button
    ToggleCheck,   // a check box drawn as a toggle button
    ToggleRadio,   // an automatic radio button drawn as a toggle button; all form one group
    ListView,      // a report-style list with headers
    ListBox,       // a list box with a vertical scroll bar
    StaticRight,   // a right-aligned text on one line
    GroupBox,      // a titled frame around the controls that follow it
    CheckBox,      // an automatic check box
    ComboBox,      // a drop-down list (not editable, unsorted); the height is the open list's
    Icon,          // a program icon by name (see resources/icons.h), at its own size
};

struct ControlRow {
    int id; // -1 for controls without an id
    ControlKind kind;
    const char* text;
    int x, y, w, h;
};

struct DialogTable {
    const char* name;
    const char* caption;
    const char* fontFace;
    int fontPoints;
    int width, height;
    std::span<const ControlRow> controls;
};

const DialogTable& DlgMain();
const DialogTable& DlgDisk();
const DialogTable& DlgInstruments();
// The wait box shown while module names are read.
const DialogTable& Dlg1();
// The Options sheet's sound page ("MIDAS Subsystem") and preferences page ("Preferences").
const DialogTable& Dlg2();
const DialogTable& Dlg3();
// The About box. The texts of buttons 105 and 106 are the author's mail address and the web
// address for new releases; the links open exactly these addresses.
const DialogTable& DlgInfo();
