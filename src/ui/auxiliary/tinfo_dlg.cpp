/*
 * Builds the About box from its dialog table and wires up its three buttons. Each link button
 * passes its own caption to a VWebHyperLink made on the shared desktop services for that click
 * alone; the mail button prefixes the caption with "mailto:". OK accepts the dialog.
 */
#include "ui/auxiliary/tinfo_dlg.h"

#include "resources/dialog_tables.h"
#include "ui/dialog_units.h"
#include "ui/table_controls.h"
#include "vwcl/vweb.h"

#include <QPushButton>

namespace {

constexpr int kMailLink = 105;
constexpr int kWebLink = 106;
constexpr int kOk = 1;

} // namespace

TInfoDlg::TInfoDlg(TDesktopServices& desktop, QWidget* parent)
    : QDialog(parent), Desktop_(desktop) {
    const DialogTable& table = DlgInfo();
    setObjectName(QString::fromLatin1(table.name));
    setWindowTitle(QString::fromUtf8(table.caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(DialogFont(table));
    // The pixel size comes from dialog units measured on the font set just above, so setFont must
    // come before this line.
    setFixedSize(DialogUnits(font()).Size(table.width, table.height));
    Controls_ = CreateTableControls(table, this);

    auto* mail = qobject_cast<QPushButton*>(Control(kMailLink));
    auto* web = qobject_cast<QPushButton*>(Control(kWebLink));
    auto* ok = qobject_cast<QPushButton*>(Control(kOk));
    connect(mail, &QPushButton::clicked, this, &TInfoDlg::CmMailLink);
    connect(web, &QPushButton::clicked, this, &TInfoDlg::CmWebLink);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

QString TInfoDlg::ButtonText(int id) const {
    auto* button = qobject_cast<QPushButton*>(Control(id));
    // A missing control, or one that is not a push button, gives an empty string, so MailAddress
    // then yields just "mailto:".
    return button != nullptr ? button->text() : QString();
}

QString TInfoDlg::MailAddress() const {
    return QStringLiteral("mailto:") + ButtonText(kMailLink);
}

QString TInfoDlg::WebAddress() const {
    return ButtonText(kWebLink);
}

void TInfoDlg::CmMailLink() {
    VWebHyperLink link(Desktop_);
    link.OpenURL(MailAddress().toStdString(), true);
}

void TInfoDlg::CmWebLink() {
    VWebHyperLink link(Desktop_);
    link.OpenURL(WebAddress().toStdString(), true);
}
