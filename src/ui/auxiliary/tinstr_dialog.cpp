/*
 * Lists the loaded module's instrument names in one list box, placed from the dialog table, and
 * records the instance in the global InstrDialog so other windows can reach it. UpdateInstruments
 * refills the list from the player on each call. The list's own font is applied in SetupWindow,
 * not in the constructor.
 */
#include "ui/auxiliary/tinstr_dialog.h"

#include "engine/lp_midas_player.h"
#include "platform/code_page.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_units.h"

#include <QListWidget>

TInstrDialog* InstrDialog = nullptr;

TInstrDialog::TInstrDialog(lpMIDASPlayer& player, QWidget* parent)
    : QDialog(parent, Qt::Widget), Player_(player), InstrList_(new QListWidget(this)),
      ListFont_(LogicalFont("Courier New", 16)) {
    const DialogTable& table = DlgInstruments();
    setObjectName(QString::fromLatin1(table.name));
    setFont(DialogFont(table));
    const DialogUnits units(font());
    // Dialog units are measured on the dialog font set just above, so the fixed pixel size follows
    // that font.
    setFixedSize(units.Size(table.width, table.height));

    // Only the table's first control row is used, and only for the list box's geometry; the list
    // box itself is made here.
    const ControlRow& row = table.controls.front();
    InstrList_->setObjectName(QStringLiteral("100"));
    InstrList_->setGeometry(units.Rect(row.x, row.y, row.w, row.h));
    InstrList_->setFrameShape(QFrame::StyledPanel);
    InstrList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    InstrList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InstrList_->setSortingEnabled(false);
    InstrDialog = this;
}

TInstrDialog::~TInstrDialog() {
    // The global is cleared only when it still points here, so a newer instance that replaced it
    // stays registered.
    if (InstrDialog == this)
        InstrDialog = nullptr;
}

void TInstrDialog::SetupWindow() {
    InstrList_->setFont(ListFont_);
}

void TInstrDialog::CleanupWindow() {}

void TInstrDialog::UpdateInstruments() {
    InstrList_->clear();
    if (!Player_.HasState(psLoaded)) {
        InstrList_->addItem(QStringLiteral("No instruments available."));
        return;
    }
    const int count = Player_.GetNumInstruments();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QString::fromStdString(OemToChar(Player_.GetInstrumentName(i))));
    InstrList_->addItems(names);
}

void TInstrDialog::reject() {}
