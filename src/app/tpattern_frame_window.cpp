#include "app/tpattern_frame_window.h"

#include "ui/pattern/tpattern_view.h"

#include <QResizeEvent>

TPatternFrameWindow::TPatternFrameWindow(TPatternView* client, QWidget* owner)
    : TLowerFrameWindow(client, owner), View_(client) {
    setObjectName(QStringLiteral("TPatternFrameWindow"));
    // Never shown as a caption; it names the window for window lists and tools.
    setWindowTitle(QStringLiteral("Pattern"));
}

void TPatternFrameWindow::resizeEvent(QResizeEvent* event) {
    TLowerFrameWindow::resizeEvent(event);
    View_->resize(std::max(width() - 2 * frameWidth(), 0), View_->height());
}
