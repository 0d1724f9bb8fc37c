#pragma once

#include <QMainWindow>

class lpMIDASPlayer;
class QMenu;
class TDiskFrameWindow;
class TInstrFrameWindow;
class TMainDialog;
struct TBinaryConfig;

// The main frame: a fixed-size top-level window (no maximise) holding the main dialog, with
// the menu bar MNU_MAIN, the same menu as its context menu, and the program's icons.
//
// It owns the two lower frames (playlist and instruments), docks them 2 pixels below its outer
// frame at its width, follows every move of its own, shows or hides them by DiskVisible and
// InstrVisible, and hides itself on minimise when MinimizeToTray is set and a tray is there.
// Menu commands go to MainDialog->Command(id). User-interface thread only.
class TMainFrameWindow : public QMainWindow {
    Q_OBJECT

public:
    // Sets the caption "vorKalin", the icons, the client and the context menu; sets MainFrame.
    TMainFrameWindow(TMainDialog* client, lpMIDASPlayer& player, TBinaryConfig& config,
                     QWidget* parent = nullptr);
    ~TMainFrameWindow() override;

    // Runs the client's set-up, creates the lower frames and their dialogs, places them and
    // assigns the menu bar, in that order.
    void SetupWindow();

    // Docks, shows or hides the lower frames (or hides the minimised main frame).
    void PlaceChildFrames();

    // Shows the main frame, brings it to the front and restores it from the minimised state.
    void ShowApp();

    // Popup `position` (0..3) of the menu bar, or null before the bar is assigned.
    QMenu* MenuBarPopup(int position) const;
    // Popup `position` (0..3) of the context menu.
    QMenu* ContextMenuPopup(int position) const;

    TDiskFrameWindow* DiskFrame = nullptr;
    TInstrFrameWindow* InstrFrame = nullptr;
    QMenu* ContextMenu = nullptr;
};

// The one main frame, or null.
extern TMainFrameWindow* MainFrame;
