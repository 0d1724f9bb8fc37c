/*
 * Turns each row of a dialog table into a Qt widget placed in dialog units. CreateControl picks
 * the widget class from the row's kind. BuildTableControls positions and names each widget and
 * links mnemonic labels to the next control. CreateTableControls indexes the result by id. Rows
 * whose kind makes no widget are skipped entirely, so they take no part in buddy linking.
 */
#include "ui/table_controls.h"

#include "resources/dialog_tables.h"
#include "resources/icons.h"
#include "ui/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kIconSize = 32;

// A check box that answers clicks anywhere in its rectangle, not only on its box and text.
class WholeRectCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Overriding the hit test widens the clickable area to the widget's whole geometry.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLabel* CreateText(const ControlRow& row, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(row.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(row.kind == ControlKind::Static);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (row.kind == ControlKind::StaticCentred)
        horizontal = Qt::AlignHCenter;
    else if (row.kind == ControlKind::StaticRight)
        horizontal = Qt::AlignRight;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
    switch (row.kind) {
    case ControlKind::Static:
    case ControlKind::StaticNoWrap:
    case ControlKind::StaticCentred:
    case ControlKind::StaticRight:
        return CreateText(row, parent);
    case ControlKind::EtchedFrame: {
        auto* frame = new QFrame(parent);
        // A height of one dialog unit or less (h = 1) makes a horizontal rule; anything taller
        // draws a box.
        frame->setFrameShape(row.h <= 1 ? QFrame::HLine : QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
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
    case ControlKind::PushButton:
    case ControlKind::ToggleCheck:
    case ControlKind::ToggleRadio: {
        auto* button = new QPushButton(QString::fromUtf8(row.text), parent);
        // With auto-default off, focus alone never turns a button into the one that Enter presses.
        button->setAutoDefault(false);
        button->setDefault(row.kind == ControlKind::DefPushButton);
        button->setCheckable(row.kind == ControlKind::ToggleCheck ||
                             row.kind == ControlKind::ToggleRadio);
        return button;
    }
    case ControlKind::HorzSlider:
    case ControlKind::VertSlider: {
        auto* slider = new QSlider(
            row.kind == ControlKind::HorzSlider ? Qt::Horizontal : Qt::Vertical, parent);
        // With tracking off, valueChanged fires only when the thumb is released, not during the
        // drag.
        slider->setTracking(false);
        return slider;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(parent);
        icon->setPixmap(ProgramIcon(row.text).pixmap(kIconSize, kIconSize));
        return icon;
    }
    // These kinds fall through to nullptr, which BuildTableControls skips.
    case ControlKind::ListView:
    case ControlKind::ListBox:
        break;
    }
    return nullptr;
}

} // namespace

std::vector<TableControl> BuildTableControls(const DialogTable& table, QWidget* parent) {
    const DialogUnits units(parent->font());
    std::vector<TableControl> controls;
    QLabel* pendingBuddy = nullptr;
    for (const ControlRow& row : table.controls) {
        QWidget* control = CreateControl(row, parent);
        if (control == nullptr)
            continue;
        // A negative id means no id: the name is left empty and CreateTableControls leaves the
        // control out of its hash.
        control->setObjectName(row.id >= 0 ? QString::number(row.id) : QString());

        QRect rect = units.Rect(row.x, row.y, row.w, row.h);
        // The table height of a combo box covers its open list, so the closed box takes the height
        // its style asks for instead.
        if (row.kind == ControlKind::ComboBox)
            rect.setHeight(control->sizeHint().height());
        if (row.kind == ControlKind::Icon)
            rect.setSize({kIconSize, kIconSize});
        control->setGeometry(rect);

        // A label holding '&' takes the very next created control as its buddy unless that control
        // is a group box. Either way the pending label is dropped after one row, so a label
        // followed by a group box gets no buddy.
        if (pendingBuddy != nullptr && row.kind != ControlKind::GroupBox)
            pendingBuddy->setBuddy(control);
        pendingBuddy = nullptr;
        if (auto* label = qobject_cast<QLabel*>(control);
            label != nullptr && label->text().contains(QLatin1Char('&')))
            pendingBuddy = label;

        // Stores a pointer into table.controls, so the table must outlive the returned vector.
        controls.push_back({&row, control});
    }
    return controls;
}

QHash<int, QWidget*> CreateTableControls(const DialogTable& table, QWidget* parent) {
    QHash<int, QWidget*> controls;
    for (const TableControl& control : BuildTableControls(table, parent))
        if (control.row->id >= 0)
            controls.insert(control.row->id, control.widget);
    return controls;
}
