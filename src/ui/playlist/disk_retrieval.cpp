// Reading the module names of every entry, with the wait box shown meanwhile.

#include "ui/playlist/tdisk_dialog.h"

#include "engine/lp_midas_player.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_units.h"
#include "ui/table_controls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>

namespace {

// The wait box DLG_1: a caption-less box with a double border, centred on the screen and kept
// above the other windows, showing one line of text. It takes no input.
class TWaitBox : public QDialog {
public:
    explicit TWaitBox(QWidget* owner)
        : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        const DialogTable& table = Dlg1();
        setObjectName(QString::fromLatin1(table.name));
        setFont(DialogFont(table));
        setFixedSize(DialogUnits(font()).Size(table.width, table.height));
        BuildTableControls(table, this);
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.center() - rect().center());
        }
    }
};

} // namespace

void TDiskDialog::CmdRetrieveNames() {
    const int count = Player_.GetCount();
    TWaitBox box(this);
    box.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paint the box before the loop, which handles no events until it ends.
    QElapsedTimer painting;
    painting.start();
    while (!box.isVisible() || painting.elapsed() < 20) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (painting.elapsed() > 200)
            break;
    }
    for (int i = 0; i < count; ++i)
        Player_.ReadModuleName(*Player_.EntryAt(i));
    QApplication::restoreOverrideCursor();
    box.hide();
    FillList();
}
