/*
 * Builds a dialog's controls from the rows of a DialogTable. CreateControl turns each row's kind
 * into a Qt widget, or into nothing for kinds this code leaves out. CreateTableControls then
 * places each widget by converting dialog units, makes a label with a mnemonic the buddy of the
 * next created control, and indexes the widget by id. The buddy link carries over from one row to
 * the next, so the order of rows decides which control a label serves.
 */
#include "ui/auxiliary/table_controls.h"

#include "resources/dialog_tables.h"
#include "resources/icons.h"
#include "ui/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Used both for the icon's pixmap and for its rectangle, which overrides the table's size.
constexpr int kIconSize = 32;

// A check box that answers clicks anywhere in its rectangle, not only on its box and text.
class WholeRectCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Any point inside the widget's rectangle counts as a hit.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLabel* CreateText(const ControlRow& row, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(row.text), parent);
    // Plain text, so markup-like characters in a table text show as written.
    label->setTextFormat(Qt::PlainText);
    switch (row.kind) {
    case ControlKind::StaticRight:
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case ControlKind::StaticCentred:
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    case ControlKind::Static:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    // Reached by StaticNoWrap, which gets left alignment without wrapping.
    default:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    return label;
}

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
    switch (row.kind) {
    case ControlKind::Static:
    case ControlKind::StaticNoWrap:
    case ControlKind::StaticCentred:
    case ControlKind::StaticRight:
        return CreateText(row, parent);
    case ControlKind::GroupBox:
        return new QGroupBox(QString::fromUtf8(row.text), parent);
    case ControlKind::CheckBox:
        return new WholeRectCheckBox(QString::fromUtf8(row.text), parent);
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    case ControlKind::DefPushButton:
    case ControlKind::PushButton: {
        auto* button = new QPushButton(QString::fromUtf8(row.text), parent);
        // Without auto-default, focus never makes a button the default; only a DefPushButton row
        // is the default.
        button->setAutoDefault(false);
        button->setDefault(row.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(parent);
        icon->setPixmap(ProgramIcon(row.text).pixmap(kIconSize, kIconSize));
        return icon;
    }
    case ControlKind::EtchedFrame:
    case ControlKind::HorzSlider:
    case ControlKind::VertSlider:
    case ControlKind::ToggleCheck:
    case ControlKind::ToggleRadio:
    case ControlKind::ListView:
    case ControlKind::ListBox:
        // These kinds return nullptr, and CreateTableControls skips them without touching the
        // pending buddy.
        break;
    }
    return nullptr;
}

} // namespace

QHash<int, QWidget*> CreateTableControls(const DialogTable& table, QWidget* parent) {
    const DialogUnits units(parent->font());
    QHash<int, QWidget*> controls;
    QLabel* pendingBuddy = nullptr;
    for (const ControlRow& row : table.controls) {
        QWidget* control = CreateControl(row, parent);
        if (control == nullptr)
            continue;
        control->setObjectName(row.id >= 0 ? QString::number(row.id) : QString());

        QRect rect = units.Rect(row.x, row.y, row.w, row.h);
        if (row.kind == ControlKind::ComboBox)
            rect.setHeight(control->sizeHint().height());
        if (row.kind == ControlKind::Icon)
            rect.setSize({kIconSize, kIconSize});
        control->setGeometry(rect);

        // A label followed by a group box gets no buddy, because the pending label is cleared
        // either way.
        if (pendingBuddy != nullptr && row.kind != ControlKind::GroupBox)
            pendingBuddy->setBuddy(control);
        pendingBuddy = nullptr;
        // Only a text with '&' waits for a buddy, and only for the very next created control.
        if (auto* label = qobject_cast<QLabel*>(control);
            label != nullptr && label->text().contains(QLatin1Char('&')))
            pendingBuddy = label;

        // Rows with a negative id are created and placed but are not returned.
        if (row.id >= 0)
            controls.insert(row.id, control);
    }
    return controls;
}
