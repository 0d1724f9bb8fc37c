#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// Small X11 services for the frame windows that Qt does not offer. Each does nothing (or
// answers nothing) when the program does not run on the xcb platform.

// Marks a top-level window so that taskbars and pagers leave it out (_NET_WM_STATE_SKIP_TASKBAR
// and _NET_WM_STATE_SKIP_PAGER), keeping the states already set. Takes effect when the window
// is next mapped, so call it before every show: the window manager drops the states when the
// window is hidden.
void SkipTaskbarAndPager(QWidget* window);

// Where the top-left corner of a top-level window's client area is on the screen right now,
// asked of the X server (one round trip). Qt's own idea of the position lags behind while the
// window manager drags the window; this does not.
std::optional<QPoint> ClientScreenPosition(const QWidget* window);
