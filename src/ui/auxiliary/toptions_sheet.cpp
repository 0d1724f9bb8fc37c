/*
 * Holds the two option pages as tabs above OK and Cancel. Both pages receive the same settings
 * record, fill themselves when first shown, and write back only through accept.
 */
#include "ui/auxiliary/toptions_sheet.h"

#include "resources/dialog_tables.h"
#include "ui/auxiliary/tmidas_page.h"
#include "ui/auxiliary/tpref_page.h"
#include "ui/dialog_units.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

TOptionsSheet::TOptionsSheet(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent)
    : QDialog(parent), Tabs_(new QTabWidget(this)), PrefPage_(new TPrefPage(config)),
      MidasPage_(new TMIDASPage(player, config)),
      Buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(DialogFont(Dlg3()));

    Tabs_->addTab(PrefPage_, QStringLiteral("Preferences"));
    Tabs_->addTab(MidasPage_, QStringLiteral("MIDAS Subsystem"));
    Tabs_->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs_);
    layout->addWidget(Buttons_);
    connect(Buttons_, &QDialogButtonBox::accepted, this, &TOptionsSheet::accept);
    connect(Buttons_, &QDialogButtonBox::rejected, this, &TOptionsSheet::reject);

    // The tab area takes the larger page's size, so switching tabs never resizes the sheet.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOptionsSheet::accept() {
    // Only pages whose SetupWindow ran are applied. Applying an unshown page would write its empty
    // controls over the settings, for example -1 from an empty list or 0 from an unticked box.
    if (PrefPage_->IsSetUp())
        PrefPage_->Apply();
    if (MidasPage_->IsSetUp())
        MidasPage_->Apply();
    QDialog::accept();
}
