#pragma once

#include <QDialog>
#include <QHash>

class QAbstractButton;
class TDesktopServices;

// The modal About box "About...", laid out from the DLG_INFO table (237 x 220 dialog units,
// Verdana 8): the program icon (100), the program's name and version "vorKalin 1.2 Mod-Player"
// (101), the author lines, the credit line, the author's mail address as link button 105, the
// line "For new releases of this software surf to the following URL:" (103), the web address
// as link button 106, the place-and-date line (104) and the default button "&OK" (1).
//
// Button 105 opens "mailto:" followed by its caption, button 106 its caption, each through a
// VWebHyperLink on `desktop` that lives for that click alone; whether the address opened is not
// reported. OK, Escape and closing the window close the box. User-interface thread only.
class TInfoDlg : public QDialog {
    Q_OBJECT

public:
    explicit TInfoDlg(TDesktopServices& desktop, QWidget* parent = nullptr);

    // The control with the given id, or null.
    QWidget* Control(int id) const { return Controls_.value(id, nullptr); }

    // The mail link's and the web link's address.
    QString MailAddress() const;
    QString WebAddress() const;

    // The handlers of buttons 105 and 106.
    void CmMailLink();
    void CmWebLink();

private:
    QString ButtonText(int id) const;

    TDesktopServices& Desktop_;
    QHash<int, QWidget*> Controls_;
};
