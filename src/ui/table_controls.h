#pragma once

#include <QHash>

#include <vector>

class QWidget;
struct ControlRow;
struct DialogTable;

// One control made from a row of a dialog table.
struct TableControl {
    const ControlRow* row;
    QWidget* widget;
};

// Creates the controls of `table` as children of `parent`, in table order (later rows lie on
// top), at their rectangles converted with the metrics of `parent`'s font, and returns them in
// table order. Each control's object name is its id in decimal ("" without one). Nothing is
// connected: the dialog that owns the controls connects what it needs.
//
// What each kind becomes:
// - texts show their text as written (no markup), at the top of their rectangle: Static wraps
//   at the rectangle's width; StaticNoWrap, StaticCentred and StaticRight stay on one line,
//   left, centred and right-aligned. A text with a mnemonic whose next row is a control takes
//   that control as its buddy, so Alt and the marked letter reach it;
// - an etched frame is a sunken rule when one unit high, else a sunken box; a group box is a
//   titled frame only (the controls inside it are `parent`'s children too);
// - push buttons show their text and never become the default by focus alone; the table's
//   default push button is the default one; toggles are checkable push buttons;
// - sliders have the row's orientation and take a drag into account when the thumb is released;
// - a check box answers clicks anywhere in its rectangle;
// - a drop-down list is not editable; its rectangle gives its width and the height of its open
//   list, closed it is as high as its style asks;
// - an icon shows the named program icon at its own size (32 pixels);
// - list views and list boxes are passed over (their windows make their own).
std::vector<TableControl> BuildTableControls(const DialogTable& table, QWidget* parent);

// BuildTableControls, returning the controls that have an id, by id.
QHash<int, QWidget*> CreateTableControls(const DialogTable& table, QWidget* parent);
