#include "ui/playlist/tdisk_dialog.h"

#include "resources/dialog_tables.h"
#include "ui/dialog_units.h"

TDiskDialog* DiskDialog = nullptr;

TDiskDialog::TDiskDialog(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent)
    : QDialog(parent, Qt::Widget), Player_(player), Config_(config) {
    const DialogTable& table = DlgDisk();
    setObjectName(QString::fromLatin1(table.name));
    setFont(DialogFont(table));
    setFixedSize(DialogUnits(font()).Size(table.width, table.height));
    DiskDialog = this;
}

TDiskDialog::~TDiskDialog() {
    if (DiskDialog == this)
        DiskDialog = nullptr;
}

void TDiskDialog::SetupWindow() {}

void TDiskDialog::CleanupWindow() {}

void TDiskDialog::MarkCurrentTitle() {}

void TDiskDialog::CmdNewOpen() {}

void TDiskDialog::CmdSave() {}

void TDiskDialog::CmdSaveAs() {}

void TDiskDialog::reject() {}
