#pragma once

#include <QDialog>
#include <QFont>

class QListWidget;
class lpMIDASPlayer;

// The instruments window's client: a child dialog laid out from the DLG_INSTRUMENTS table
// (264 x 76 dialog units) holding one list box (id 100) with the instrument names of the loaded
// module, one per line, in "Courier New" of cell height 16.
//
// It has no commands of its own; the other windows call UpdateInstruments whenever the loaded
// module may have changed. User-interface thread only.
class TInstrDialog : public QDialog {
    Q_OBJECT

public:
    // Creates the list box and its font and sets InstrDialog. Nothing is shown yet.
    explicit TInstrDialog(lpMIDASPlayer& player, QWidget* parent = nullptr);
    ~TInstrDialog() override;

    // Set-up once the window exists: gives the list box its font.
    void SetupWindow();
    // Clean-up before the window goes (nothing to store).
    void CleanupWindow();

    // Rebuilds the list: with a module loaded, the names of all its instruments (0 to n - 1) in
    // order, converted from code page 437; otherwise the single line
    // "No instruments available.".
    void UpdateInstruments();

    // The list box (control 100).
    QListWidget* InstrList() const { return InstrList_; }

protected:
    void reject() override; // Escape must not close a docked window's client.

private:
    lpMIDASPlayer& Player_;
    QListWidget* InstrList_;
    QFont ListFont_;
};

// The one instruments dialog, or null.
extern TInstrDialog* InstrDialog;
