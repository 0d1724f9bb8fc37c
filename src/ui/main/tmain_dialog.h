#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QFont>
#include <QHash>

class lpMIDASPlayer;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QSlider;
class SoundLibrary;
class TrayIcon;
struct TBinaryConfig;

// The main window's client: the module information, the transport buttons, the position and
// volume sliders and the seven mode toggles, laid out from the DLG_MAIN table.
//
// It owns the tray icon's menu and drives the whole user interface from its 100 ms tick (id
// 4711). Every command, whether it comes from a button, the tray menu or the main frame's
// menus, reaches it by id through Command(). It talks to the other windows through the
// program-wide references MainFrame, DiskDialog and InstrDialog, each of which may be null
// (then that part of a refresh is skipped), and to the engine and the settings passed in.
// Everything runs on the user-interface thread.
class TMainDialog : public QDialog {
    Q_OBJECT

public:
    // Creates the controls, the tray menu (item 3100 its default) and the title font, and sets
    // MainDialog. Nothing is shown or started yet. `sound` is the library the engine plays on;
    // the dialog only sets its output options (ApplyOutputOptions).
    TMainDialog(lpMIDASPlayer& player, SoundLibrary& sound, TBinaryConfig& config, TrayIcon& tray,
                QWidget* parent = nullptr);
    ~TMainDialog() override;

    // Set-up once the window exists: InitControls, ApplyOutputOptions, the tray icon, the timer,
    // the hand-over section, SyncModes, and a queued refresh of everything (RefreshAll).
    void SetupWindow();
    // Clean-up before the window goes: stops the timer, closes the hand-over section and
    // removes the tray icon.
    void CleanupWindow();

    // Runs the handler of a command id through the response table. Returns false for an id the
    // table does not hold.
    bool Command(int id);

    // The handler of the tick message: acts only for timer id 4711.
    void EvTimer(int timerId);
    // The queued refresh after set-up: instruments, modes, module information, transport state.
    void RefreshAll();

    void SyncModes();
    void UpdateTransportState();
    void UpdateModuleInfo();
    void UpdatePosition();
    void ApplyOutputOptions();

    // Sets the check marks of the mode and window items of `menu` from the settings. Items
    // that `menu` does not hold are passed over.
    static void CheckModeItems(QMenu* menu, const TBinaryConfig& config);

    // The tray icon's menu (MNU_TNA).
    QMenu* TrayMenu() const { return TrayMenu_; }
    // The control with the given id, or null.
    QWidget* Control(int id) const { return Controls_.value(id, nullptr); }
    // The position last shown by UpdatePosition; -1 until the first one.
    int LastShownPosition() const { return LastShownPosition_; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void reject() override; // Escape must not close the main window's client.

private:
    // Members are declared here by the dialog's implementation.
    lpMIDASPlayer& Player_;
    SoundLibrary& Sound_;
    TBinaryConfig& Config_;
    TrayIcon& Tray_;
    QHash<int, QWidget*> Controls_;
    QMenu* TrayMenu_ = nullptr;
    QFont TitleFont_;
    QBasicTimer Timer_;
    int LastShownPosition_ = -1;
};

// The one main dialog, or null.
extern TMainDialog* MainDialog;
