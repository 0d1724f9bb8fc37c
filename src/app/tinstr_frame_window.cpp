#include "app/tinstr_frame_window.h"

#include "ui/auxiliary/tinstr_dialog.h"

TInstrFrameWindow::TInstrFrameWindow(TInstrDialog* client, QWidget* owner)
    : TLowerFrameWindow(client, owner), Dialog_(client) {
    setObjectName(QStringLiteral("TInstrFrameWindow"));
    // Never shown as a caption; it names the window for window lists and tools.
    setWindowTitle(QStringLiteral("Instruments"));
}
