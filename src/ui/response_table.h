#pragma once

#include <span>

// A window's response table: one row per command id and the member function that handles it.
template <class Window> struct ResponseRow {
    int id;
    void (Window::*handler)();
};

// Runs the handler of `id` from `table` on `window`. Returns false when the table holds no row
// for `id`.
template <class Window>
bool RunResponse(Window& window, std::span<const ResponseRow<Window>> table, int id) {
    for (const ResponseRow<Window>& row : table) {
        if (row.id == id) {
            (window.*row.handler)();
            return true;
        }
    }
    return false;
}
