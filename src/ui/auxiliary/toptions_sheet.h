#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;
class TMIDASPage;
class TPrefPage;
class lpMIDASPlayer;
struct TBinaryConfig;

// The modal "Options" sheet: a tab for each of its two pages, "Preferences" (TPrefPage) and then
// "MIDAS Subsystem" (TMIDASPage), with OK and Cancel below them and no help button. The sheet is
// sized to hold the larger page; the first page shows first.
//
// A page is set up when its tab first shows. OK applies, in page order, the pages that were set
// up and closes the sheet as accepted; pages never shown keep their settings fields as they
// were. Cancel, Escape and closing the window store nothing and close it as rejected. The sheet
// itself never talks to the sound library; whoever opened it hands the new output options over
// when it was accepted. User-interface thread only.
class TOptionsSheet : public QDialog {
    Q_OBJECT

public:
    TOptionsSheet(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return Tabs_; }
    TPrefPage* PrefPage() const { return PrefPage_; }
    TMIDASPage* MidasPage() const { return MidasPage_; }
    QDialogButtonBox* Buttons() const { return Buttons_; }

public Q_SLOTS:
    void accept() override;

private:
    QTabWidget* Tabs_;
    TPrefPage* PrefPage_;
    TMIDASPage* MidasPage_;
    QDialogButtonBox* Buttons_;
};
