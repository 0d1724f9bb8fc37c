#include "app/tdisk_frame_window.h"

#include "ui/playlist/tdisk_dialog.h"

TDiskFrameWindow::TDiskFrameWindow(TDiskDialog* client, QWidget* owner)
    : TLowerFrameWindow(client, owner), Dialog_(client) {
    setObjectName(QStringLiteral("TDiskFrameWindow"));
    // Never shown as a caption; it names the window for window lists and tools.
    setWindowTitle(QStringLiteral("Disk"));
}
