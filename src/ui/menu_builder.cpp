/*
 * Turns a menu table into a QMenu whose actions carry their command ids in data(), and finds an
 * action again by that id. Choosing an action calls the caller's onCommand with the id.
 * IsMirroredItem decides which actions get a check mark.
 */
#include "ui/menu_builder.h"

#include "resources/command_ids.h"

#include <QAction>

// Eight ids: the five play modes and the three window items.
bool IsMirroredItem(int id) {
    switch (id) {
    case cmd::MenuShuffle:
    case cmd::MenuRepeatOne:
    case cmd::MenuRepeat:
    case cmd::MenuForward:
    case cmd::MenuBackward:
    case cmd::WindowDisk:
    case cmd::WindowInstruments:
    case cmd::WindowPattern:
        return true;
    default:
        return false;
    }
}

QMenu* BuildMenu(std::span<const MenuItemRow> items, QWidget* parent,
                 const std::function<void(int)>& onCommand, const QString& title) {
    // The parent owns the menu and deletes it with itself.
    auto* menu = new QMenu(title, parent);
    for (const MenuItemRow& row : items) {
        if (row.id == 0) {
            menu->addSeparator();
            continue;
        }
        // The text keeps its '&', so Qt shows the mnemonic.
        QAction* action = menu->addAction(QString::fromUtf8(row.text));
        action->setData(row.id);
        action->setCheckable(IsMirroredItem(row.id));
        const int id = row.id;
        // The lambda holds its own copy of onCommand, so the caller's function need not outlive
        // the menu. The connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [onCommand, id] { onCommand(id); });
    }
    return menu;
}

QAction* FindMenuAction(const QMenu* menu, int id) {
    if (menu == nullptr)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // Separators are skipped because a separator's empty data reads as 0 through toInt, and a
        // search for id 0 would otherwise match one.
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}
