#pragma once

#include <QDialog>

class lpMIDASPlayer;
struct TBinaryConfig;

// The playlist window's client: a child dialog laid out from the DLG_DISK table (264 x 76
// dialog units), hosted by the playlist frame below the main frame.
//
// This is the window's shell: its size, its set-up and clean-up hooks and the operations that
// the main dialog calls on it. The playlist view and its commands live here once they are built;
// until then MarkCurrentTitle, CmdNewOpen, CmdSave and CmdSaveAs leave everything unchanged.
// User-interface thread only.
class TDiskDialog : public QDialog {
    Q_OBJECT

public:
    // Sizes the dialog from DLG_DISK and sets DiskDialog. Nothing is shown yet.
    TDiskDialog(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent = nullptr);
    ~TDiskDialog() override;

    // Set-up once the window exists (the frame calls it when it creates the window).
    void SetupWindow();
    // Clean-up before the window goes, on every way out of the program, before the settings
    // are saved.
    void CleanupWindow();

    // Marks the row of the engine's current title.
    void MarkCurrentTitle();
    // The playlist file commands forwarded from the main frame's "&Disk" menu (2103/2104,
    // 2105, 2106).
    void CmdNewOpen();
    void CmdSave();
    void CmdSaveAs();

protected:
    void reject() override; // Escape must not close a docked window's client.

private:
    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
};

// The one playlist dialog, or null.
extern TDiskDialog* DiskDialog;
