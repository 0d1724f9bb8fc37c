#pragma once

#include <span>

// The program's menus as tables. An item with id 0 is a separator.
struct MenuItemRow {
    int id;
    const char* text;
};

struct MenuPopupRow {
    const char* text;
    std::span<const MenuItemRow> items;
};

// The tray icon's menu; item 3100 is its default item.
std::span<const MenuItemRow> MnuTna();
// The main frame's menu bar and context menu: four popups.
std::span<const MenuPopupRow> MnuMain();
// The playlist window's context menu; item 2100 is its default item.
std::span<const MenuItemRow> MnuDisk();
