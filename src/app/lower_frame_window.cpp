#include "app/lower_frame_window.h"

#include "app/x11_window.h"

TLowerFrameWindow::TLowerFrameWindow(QWidget* client, QWidget* owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), Client_(client) {
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    client->setParent(this);
    client->move(frameWidth(), frameWidth());
    setFixedHeight(client->height() + 2 * frameWidth());
    resize(client->width() + 2 * frameWidth(), height());
}

void TLowerFrameWindow::showEvent(QShowEvent* event) {
    if (isWindow()) // laid out inside the main frame, it has no window of its own
        SkipTaskbarAndPager(this);
    QFrame::showEvent(event);
}
