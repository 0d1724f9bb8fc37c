#pragma once

#include "ui/main/handover_receiver.h"
#include "vwcl/desktop_services.h"

#include "ui/response_table.h"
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
class TrayIcon;
struct TBinaryConfig;

// The main window's client: the module information, the transport buttons, the position and
// volume sliders and the seven mode toggles, laid out from the DLG_MAIN table.
//
// It owns the tray icon's menu and drives the whole user interface from its 100 ms tick (id
// 4711). Every command, whether it comes from a button, the tray menu or the main frame's
// menus, reaches it by id through Command(). It talks to the other windows through the
// program-wide references MainFrame (the TMainFrame interface of its host), DiskDialog and
// InstrDialog, each of which may be null (then that part of a refresh is skipped), and to the
// engine and the settings passed in. The rules of the play modes and output options are the
// engine's; the dialog only carries them between the settings and the engine.
// Everything runs on the user-interface thread.
class TMainDialog : public QDialog {
    Q_OBJECT

public:
    // Creates the controls, the tray menu (item 3100 its default) and the title font, and sets
    // MainDialog. Nothing is shown or started yet.
    TMainDialog(lpMIDASPlayer& player, TBinaryConfig& config, TrayIcon& tray,
                QWidget* parent = nullptr);
    ~TMainDialog() override;

    // Set-up once the window exists: InitControls, ApplyOutputOptions, the tray icon, the timer,
    // the hand-over section, SyncModes, and a queued refresh of everything (RefreshAll). From
    // here on the tray icon's double-click shows the application and its context request opens
    // the tray menu at the cursor.
    void SetupWindow();
    // Clean-up before the window goes: stops the timer, closes the hand-over section and
    // removes the tray icon.
    void CleanupWindow();

    // Runs the handler of a command id through the response table. Returns false for an id the
    // table does not hold.
    bool Command(int id);

    // The handler of the tick message: acts only for timer id 4711.
    void EvTimer(int timerId);
    // Slows the tick while the frame is hidden in the tray and nothing plays; restores it after.
    void PaceTicks();
    // The queued refresh after set-up: the modes, then the current title (ShowCurrentTitle).
    void RefreshAll();
    // Shows the engine's current title in every window: the module information
    // (UpdateModuleInfo), the playlist window's mark and the instruments window's list. It takes
    // the engine's title-changed flag, so the next tick does not show the same title again.
    // Every command that moves to another title or unloads it ends here, as does the tick that
    // finds the flag set.
    void ShowCurrentTitle();

    // Hands the play modes of the settings to the engine (automatic direction, wrap mode) and
    // shows them on the toggles and as check marks in the tray menu and the main frame's
    // "&Options" and "&Windows" menus.
    void SyncModes();
    // Enables the transport controls for the engine's state, makes Stop (while playing) or Play
    // the default button, and shows the engine's state as the tray image.
    void UpdateTransportState();
    // Shows the loaded module's title, file name, type, arrangement, patterns, channels and
    // instruments ("n/a" in every field when nothing is loaded) and sets the position slider's
    // range; updates the transport state first.
    void UpdateModuleInfo();
    // Shows the song position on the slider, in the arrangement field and in the tray tip
    // ("<title> - <position>/<song length>"), unless that position is shown already. With
    // nothing loaded it shows "n/a" in the field and the tip.
    void UpdatePosition();
    // Hands the settings' output options and volume to the engine (pause, options, resume,
    // volume).
    void ApplyOutputOptions();

    // Sets the check marks of the mode and window items of `menu` from the settings. Items
    // that `menu` does not hold are passed over.
    static void CheckModeItems(QMenu* menu, const TBinaryConfig& config);

    // Moves the volume control to `volume` (0 to 64), which runs its command as a drag does.
    void SetVolume(int volume);

    // The desktop services through which the help page and the About box's links open; the
    // system's own until a test puts a fake in their place.
    void SetDesktopServices(TDesktopServices& desktop) { Desktop_ = &desktop; }

    // The tray icon's menu (MNU_TNA).
    QMenu* TrayMenu() const { return TrayMenu_; }
    // The control with the given id, or null.
    QWidget* Control(int id) const { return Controls_.value(id, nullptr); }
    // The position last shown by UpdatePosition; -1 until the first one and after every
    // refresh of the module information.
    int LastShownPosition() const { return LastShownPosition_; }
    // The tick's period in milliseconds: 100, or 500 while hidden in the tray with nothing playing.
    int TickInterval() const { return TickInterval_; }

Q_SIGNALS:
    // Sent at the end of every tick, once the windows show the engine's state.
    void Ticked();

protected:
    void timerEvent(QTimerEvent* event) override;
    void reject() override; // Escape must not close the main window's client.

private:
    // One row of the response table: a command id and the member that handles it.
    static const ResponseRow<TMainDialog> ResponseTable[];

    void CreateControls();
    void InitControls();

    // The receiving end of the single-instance hand-over (THandOverReceiver): Create at set-up,
    // Poll as the first step of every tick, Close at clean-up. Handed-over files go to the
    // playlist through DiskDialog->AddFileByPath.
    void CreateHandOverSection();
    void PollHandOverSection();
    void CloseHandOverSection();

    // Transport commands.
    void CmPlay();
    void CmStop();
    void CmStepForward();
    void CmStepBack();
    void CmPositionSlider();
    void CmVolumeSlider();
    void CmNextTitle();
    void CmPreviousTitle();
    void CmAuto();

    // Mode commands of the dialog's toggles (they read the toggle's state after the click).
    void CmRepeatOneToggle();
    void CmRepeatToggle();
    void CmShuffleToggle();
    void CmForwardToggle();
    void CmBackwardToggle();
    // Mode commands of the menus (they invert the field).
    void CmMenuShuffle();
    void CmMenuForward();
    void CmMenuBackward();
    void CmMenuRepeatOne();
    void CmMenuRepeat();
    // "&Disk" and "&Instr." toggles and their window-menu twins.
    void CmToggleDisk();
    void CmToggleInstruments();
    // The "&Pattern" window item: the pattern frame, whose state the main frame keeps.
    void CmTogglePattern();

    // Menu commands.
    void CmShowApp();
    void CmQuit();
    void CmHelp();
    void CmPreferences();
    void CmInfo();
    void CmDiskNewOpen();
    void CmDiskSave();
    void CmDiskSaveAs();
    void CmDiskEmpty();

    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    // Sets the seven mode and window toggles from the settings.
    void ShowModeToggles();
    void SetEnabled(int id, bool enabled);
    void SetText(int id, const QString& text);

    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
    TrayIcon& Tray_;
    QHash<int, QWidget*> Controls_;
    QMenu* TrayMenu_ = nullptr;
    QFont TitleFont_;
    QBasicTimer Timer_;
    int TickInterval_ = 0; // the tick's period in milliseconds, 0 before it runs
    static constexpr int kTickMilliseconds = 100;
    static constexpr int kQuietTickMilliseconds = 500;
    // The arrangement entry the display shows; -1 asks for a full refresh at the next tick,
    // kNothingShown says the display already shows that nothing is loaded.
    int LastShownPosition_ = -1;
    static constexpr int kNothingShown = -2;
    QSlider* PositionSlider_ = nullptr;
    QSlider* VolumeSlider_ = nullptr;
    QButtonGroup* OrderGroup_ = nullptr; // the three play-order radio toggles
    THandOverReceiver HandOver_;
    TDesktopServices* Desktop_ = &SystemDesktopServices();
};

// The one main dialog, or null.
extern TMainDialog* MainDialog;
