#pragma once

#include <QHash>

class QWidget;
struct DialogTable;

// Creates the controls of `table` as children of `parent`, in table order (later rows lie on
// top), at their rectangles converted with the metrics of `parent`'s font, and returns those
// with an id by id. Each control's object name is its id in decimal ("" without one).
//
// Texts keep their mnemonics: a text whose next row is a control takes that control as its
// buddy, so Alt and the marked letter reach it. Group boxes are frames only; the controls
// inside them are `parent`'s children too. A drop-down list's rectangle gives its width and
// the height of its open list; closed, it is as high as its style asks. A check box answers
// clicks anywhere in its rectangle. Push buttons are created but not connected; kinds that
// belong to the main, playlist and instruments dialogs are passed over.
QHash<int, QWidget*> CreateTableControls(const DialogTable& table, QWidget* parent);
