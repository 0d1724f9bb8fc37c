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

// ClientScreenPosition without the wait, for checks on a timer: Ask sends the question for a
// window, Take returns the answer once the X server has given it. Neither blocks. One question
// is kept at a time: asking again drops an unanswered one. User-interface thread only.
class ClientPositionQuery {
public:
    ClientPositionQuery() = default;
    // Drops a question still unanswered.
    ~ClientPositionQuery();
    ClientPositionQuery(const ClientPositionQuery&) = delete;
    ClientPositionQuery& operator=(const ClientPositionQuery&) = delete;

    // Sends the question for `window`; nothing off the xcb platform or for a window not created.
    void Ask(const QWidget* window);
    // The answer to the question asked last, once it has arrived (then the question is done);
    // nothing while it has not, when none was asked, or when the server answered with an error.
    std::optional<QPoint> Take();

private:
    void Drop();

    unsigned int Sequence_ = 0;
    bool Pending_ = false;
    double Ratio_ = 1.0;
};
