#pragma once

#include "resources/menu_tables.h"

#include <QMenu>

#include <functional>
#include <span>

// Builds a menu from a menu table. Every action carries its command id in QAction::data();
// items whose state the program mirrors (the play modes and window visibility) are checkable;
// a row with id 0 becomes a separator. Choosing an item calls `onCommand` with its id.
QMenu* BuildMenu(std::span<const MenuItemRow> items, QWidget* parent,
                 const std::function<void(int)>& onCommand, const QString& title = {});

// The action of `menu` with command id `id`, or null. Sub-menus are not searched.
QAction* FindMenuAction(const QMenu* menu, int id);

// Whether the item with this command id carries a check mark that mirrors a setting.
bool IsMirroredItem(int id);
