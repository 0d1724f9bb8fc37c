#pragma once

#include <QFrame>

// A caption-less window below the main frame that hosts one dialog: a frameless tool window
// owned by the main frame, with a raised double border, no taskbar or pager entry, and not
// movable or sizable by the user. Where the main frame lays it out inside its own window, it is
// a child widget there with the same border.
//
// Its height is its client's height plus the border and never changes. Its width and place
// are set by the main frame, which docks it (TMainFrameWindow::PlaceChildFrames); the client
// keeps its own size at the frame's left. User-interface thread only.
class TLowerFrameWindow : public QFrame {
    Q_OBJECT

public:
    // Hosts `client` (which becomes a child of this window) in a window owned by `owner`.
    TLowerFrameWindow(QWidget* client, QWidget* owner);

    // The dialog this frame hosts.
    QWidget* Client() const { return Client_; }
    // The frame's outer height in pixels.
    int FrameHeight() const { return height(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* Client_;
};
