#pragma once

#include "app/x11_window.h"
#include "ui/main_frame.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QRect>

#include <array>

class lpMIDASPlayer;
class QMenu;
class TDiskFrameWindow;
class TInstrFrameWindow;
class TPatternFrameWindow;
class TMainDialog;
class TrayIcon;
struct TBinaryConfig;

// The main frame: a fixed-size top-level window (no maximise) holding the main dialog, with
// the menu bar MNU_MAIN, the same menu as its context menu, and the program's icons.
//
// It owns the three lower frames (playlist, instruments and pattern), docks them in that order 2
// pixels below its outer frame and one another at its width, follows every move of its own,
// shows or hides them by DiskVisible, InstrVisible and its own PatternVisible (which the menus'
// "&Pattern" item toggles and the program keeps in the view settings). Where the program cannot
// place its own windows (Wayland) the lower frames are laid out inside the frame's window instead,
// 2 pixels below the main dialog at its width, and showing or hiding one grows or shrinks the
// window. It and hides itself on minimise when MinimizeToTray is set and a tray is there (and shows
// itself minimised again should that tray go away). Menu commands go to MainDialog->Command(id).
// Closing the frame ends the event loop with exit code 0, as "E&xit" does; the program's shutdown
// follows. It serves the main dialog as its TMainFrame. User-interface thread only.
class TMainFrameWindow : public QMainWindow, public TMainFrame {
    Q_OBJECT

public:
    // Sets the caption "vorKalin", the icons, the client and the context menu; sets MainFrame.
    TMainFrameWindow(TMainDialog* client, lpMIDASPlayer& player, TBinaryConfig& config,
                     QWidget* parent = nullptr);
    ~TMainFrameWindow() override;

    // The tray icon whose availability decides whether minimising hides the frame. Without
    // one (or while the desktop offers no tray) the frame minimises normally.
    void SetTrayIcon(TrayIcon* tray) { Tray_ = tray; }

    // Whether the lower frames are laid out inside this window (the default on Wayland). Must be
    // set before SetupWindow.
    void SetLowerFramesInside(bool inside) { Inside_ = inside; }
    bool LowerFramesInside() const { return Inside_; }
    // Whether a session on the platform `platformName` lays the lower frames out inside.
    static bool LowerFramesInsideOn(const QString& platformName);

    // Runs the client's set-up, creates the lower frames and their dialogs, places them and
    // assigns the menu bar, in that order; then gives the frame its first place on the screen.
    void SetupWindow();
    // Clean-up before the windows go, on every way out: the main dialog's, then the playlist
    // dialog's and the instruments dialog's. The frame is destroyed afterwards. Without
    // `userPresent` (the session or a signal ends the program) no box may wait for the user.
    void CleanupWindow(bool userPresent = true);

    void PlaceChildFrames() override;
    void ShowApp() override;
    void BringToFront() override;
    void KeepReachable() override;
    bool IsHiddenInTray() const override;
    // The mode and window items of the menu bar's and the context menu's "&Options" and
    // "&Windows" popups.
    void CheckMenuItems(const TBinaryConfig& config) override;
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    bool PatternVisible() const override { return PatternVisible_; }
    void SetPatternVisible(bool visible) override { PatternVisible_ = visible; }

    // Popup `position` (0..3) of the menu bar, or null before the bar is assigned.
    QMenu* MenuBarPopup(int position) const;
    // Popup `position` (0..3) of the context menu.
    QMenu* ContextMenuPopup(int position) const;

    TDiskFrameWindow* DiskFrame = nullptr;
    TInstrFrameWindow* InstrFrame = nullptr;
    TPatternFrameWindow* PatternFrame = nullptr;
    QMenu* ContextMenu = nullptr;

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The first place of the frame: the frame and its shown lower frames centred together on
    // the screen, so the docked frames are on the screen too (a window manager placing the
    // frame by itself may put it where the lower frames fall off the screen's edge).
    void PlaceOnScreen();
    // The outer frame's geometry where it really is right now (see ClientScreenPosition).
    // PlaceChildFrames for lower frames inside the window.
    void LayOutInside();
    QRect OuterGeometry() const;
    // The outer geometry for the client area's screen position `client` (Qt's idea without).
    QRect OuterGeometryAt(std::optional<QPoint> client) const;
    // On every tick of the main dialog while shown (on X11): docks again when the frame was
    // moved without a move event reaching us (window-manager drags report their end only).
    void FollowFrame();
    bool TrayAvailable() const;
    void RouteCommand(int id);

    TMainDialog* Client_;
    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
    TrayIcon* Tray_ = nullptr;
    std::array<QMenu*, 4> BarPopups_{};
    bool FollowsByQuery_ = false;
    bool Inside_ = false;
    QWidget* Column_ = nullptr;    // the central widget when the lower frames are inside
    ClientPositionQuery Position_; // asked on every tick, answered by the next
    QRect DockedTo_;               // the outer geometry the lower frames were last placed for
    bool HiddenInTray_ = false;    // hidden by minimising to the tray, not shown since
    QElapsedTimer TrayAsked_;      // since KeepReachable last asked whether a tray is there
    static constexpr qint64 kTrayQuestionIntervalMs = 1000;
    bool PatternVisible_ = false;
};
