/*
 * Builds the main dialog from the DLG_MAIN table and wires every control to Command(id), which
 * finds the handler in ResponseTable. The constructor creates the controls, the tray menu and the
 * title font, and sets MainDialog. SetupWindow must run once the window exists: it initialises the
 * controls, starts Timer_ and the hand-over section, and queues RefreshAll. CleanupWindow undoes
 * those steps. Controls_ maps command ids to widgets and backs Control, IsChecked, SetChecked,
 * SetEnabled and SetText. Ticks of Timer_ reach EvTimer through timerEvent.
 */
#include "ui/main/tmain_dialog.h"

#include "resources/command_ids.h"
#include "resources/dialog_tables.h"
#include "resources/icons.h"
#include "resources/menu_tables.h"
#include "settings/binary_config.h"
#include "ui/dialog_units.h"
#include "ui/error_box.h"
#include "ui/main_frame.h"
#include "ui/menu_builder.h"
#include "ui/playlist/tdisk_dialog.h"
#include "ui/table_controls.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimerEvent>

// MainDialog is set by the constructor and cleared by the destructor only while it still points at
// that dialog; MainFrame is left to the application shell.
TMainDialog* MainDialog = nullptr;
TMainFrame* MainFrame = nullptr;

namespace {

constexpr QSize kButtonIconSize{16, 16};

// The image of each icon push button.
const char* ButtonIconName(int id) {
    // Returns null for any other id; InitControls asks only for these seven.
    switch (id) {
    case cmd::Play:
        return "ICO_BUTTON_PLAY";
    case cmd::Stop:
        return "ICO_BUTTON_STOP";
    case cmd::StepForward:
        return "ICO_BUTTON_FORWARD";
    case cmd::StepBack:
        return "ICO_BUTTON_BACKWARD";
    case cmd::NextTitle:
        return "ICO_BUTTON_FFORWARD";
    case cmd::PreviousTitle:
        return "ICO_BUTTON_FBACKWARD";
    case cmd::Auto:
        return "ICO_BUTTON_AUTO";
    default:
        return nullptr;
    }
}

// A resource text without its mnemonic marker, for accessible names and tips.
QString WithoutMnemonic(const char* text) {
    QString plain = QString::fromUtf8(text);
    plain.remove(QLatin1Char('&'));
    return plain;
}

// Turns a push button of the table into a button that shows its image only, keeping its text
// as the accessible name, the tip and the mnemonic.
void MakeIconButton(const ControlRow& row, QPushButton* button) {
    const QString name = WithoutMnemonic(row.text);
    // With the text cleared, Qt no longer derives a shortcut from the '&' in the label, so the
    // mnemonic is bound by hand below.
    button->setText(QString());
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setIconSize(kButtonIconSize);
    // The text is not shown, so its mnemonic is bound explicitly (Alt+P, Alt+S).
    const QKeySequence mnemonic = QKeySequence::mnemonic(QString::fromUtf8(row.text));
    if (!mnemonic.isEmpty())
        button->setShortcut(mnemonic);
}

} // namespace

// Buttons and their menu twins share a handler, e.g. NextTitle and MenuNextTitle both run
// CmNextTitle. An id that is not listed makes Command return false.
const ResponseRow<TMainDialog> TMainDialog::ResponseTable[] = {
    {cmd::Play, &TMainDialog::CmPlay},
    {cmd::Stop, &TMainDialog::CmStop},
    {cmd::StepForward, &TMainDialog::CmStepForward},
    {cmd::StepBack, &TMainDialog::CmStepBack},
    {cmd::NextTitle, &TMainDialog::CmNextTitle},
    {cmd::MenuNextTitle, &TMainDialog::CmNextTitle},
    {cmd::PreviousTitle, &TMainDialog::CmPreviousTitle},
    {cmd::MenuPreviousTitle, &TMainDialog::CmPreviousTitle},
    {cmd::Auto, &TMainDialog::CmAuto},
    {cmd::MenuAuto, &TMainDialog::CmAuto},
    {cmd::RepeatOne, &TMainDialog::CmRepeatOneToggle},
    {cmd::Repeat, &TMainDialog::CmRepeatToggle},
    {cmd::Forward, &TMainDialog::CmForwardToggle},
    {cmd::Backward, &TMainDialog::CmBackwardToggle},
    {cmd::Shuffle, &TMainDialog::CmShuffleToggle},
    {cmd::Disk, &TMainDialog::CmToggleDisk},
    {cmd::Instr, &TMainDialog::CmToggleInstruments},
    {cmd::PositionSlider, &TMainDialog::CmPositionSlider},
    {cmd::VolumeSlider, &TMainDialog::CmVolumeSlider},
    {cmd::MenuShuffle, &TMainDialog::CmMenuShuffle},
    {cmd::MenuForward, &TMainDialog::CmMenuForward},
    {cmd::MenuBackward, &TMainDialog::CmMenuBackward},
    {cmd::MenuRepeatOne, &TMainDialog::CmMenuRepeatOne},
    {cmd::MenuRepeat, &TMainDialog::CmMenuRepeat},
    {cmd::WindowDisk, &TMainDialog::CmToggleDisk},
    {cmd::WindowInstruments, &TMainDialog::CmToggleInstruments},
    {cmd::WindowPattern, &TMainDialog::CmTogglePattern},
    {cmd::Preferences, &TMainDialog::CmPreferences},
    {cmd::Info, &TMainDialog::CmInfo},
    {cmd::ShowApp, &TMainDialog::CmShowApp},
    {cmd::HelpTopics, &TMainDialog::CmHelp},
    {cmd::Quit, &TMainDialog::CmQuit},
    {cmd::DiskNewOpenForwarded, &TMainDialog::CmDiskNewOpen},
    {cmd::DiskNewOpen, &TMainDialog::CmDiskNewOpen},
    {cmd::DiskSave, &TMainDialog::CmDiskSave},
    {cmd::Empty, &TMainDialog::CmDiskEmpty},
    {cmd::DiskSaveAs, &TMainDialog::CmDiskSaveAs},
};

// The hand-over lambdas read DiskDialog and MainFrame when they are called, not when they are
// built. A file handed over while no playlist window exists is therefore dropped, and no frame is
// raised while MainFrame is null.
TMainDialog::TMainDialog(lpMIDASPlayer& player, TBinaryConfig& config, TrayIcon& tray,
                         QWidget* parent)
    : QDialog(parent), Player_(player), Config_(config), Tray_(tray),
      HandOver_(
          [](const std::string& name) {
              if (DiskDialog != nullptr)
                  DiskDialog->AddFileByPath(name, TDiskDialog::kNoTrackInfo);
          },
          [] {
              if (MainFrame != nullptr)
                  MainFrame->BringToFront();
          },
          [this](const char* text) { ShowErrorBox(this, QString::fromUtf8(text)); }) {
    // The dialog is the main frame's client, never a window of its own.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QString::fromUtf8(DlgMain().caption));
    CreateControls();

    // Every tray item runs Command with its own id; ShowApp becomes the default action, shown in
    // bold by Qt.
    TrayMenu_ = BuildMenu(MnuTna(), this, [this](int id) { Command(id); });
    TrayMenu_->setDefaultAction(FindMenuAction(TrayMenu_, cmd::ShowApp));

    TitleFont_ = LogicalFont("Times New Roman", 28);
    LastShownPosition_ = -1;
    // Set last, once the controls and the tray menu exist.
    MainDialog = this;
}

TMainDialog::~TMainDialog() {
    if (MainDialog == this)
        MainDialog = nullptr;
}

void TMainDialog::CreateControls() {
    const DialogTable& table = DlgMain();
    const QFont font = DialogFont(table);
    setFont(font);
    // The size is given in dialog units and converted through this font's metrics, so the dialog
    // grows and shrinks with its font.
    setFixedSize(DialogUnits(font).Size(table.width, table.height));

    // Exclusive: checking one play-order toggle unchecks the other two.
    OrderGroup_ = new QButtonGroup(this);
    OrderGroup_->setExclusive(true);

    QLabel* volumeLabel = nullptr;
    for (const TableControl& control : BuildTableControls(table, this)) {
        const ControlRow& row = *control.row;
        const int id = row.id;
        if (auto* label = qobject_cast<QLabel*>(control.widget)) {
            // The information fields and their labels hold one line each: a long title or name
            // is cut at the field's edge rather than broken below it, out of sight.
            label->setWordWrap(false);
            // Only the centred static label is taken for the volume; if the table held several,
            // the last one would win.
            if (row.kind == ControlKind::StaticCentred)
                volumeLabel = label;
        } else if (auto* slider = qobject_cast<QSlider*>(control.widget)) {
            // valueChanged also fires when code calls setRange or setValue. That is why every
            // programmatic change to a slider runs under a QSignalBlocker; without it, the change
            // would run the slider's command.
            connect(slider, &QAbstractSlider::valueChanged, this, [this, id] { Command(id); });
            // The horizontal slider is the position slider; any other slider is taken for the
            // volume.
            if (row.kind == ControlKind::HorzSlider)
                PositionSlider_ = slider;
            else
                VolumeSlider_ = slider;
        } else if (auto* button = qobject_cast<QPushButton*>(control.widget)) {
            // Checkable buttons (the mode and window toggles) keep their text; only the transport
            // buttons become icon buttons.
            if (!button->isCheckable())
                MakeIconButton(row, button);
            // The group id is the command id.
            if (row.kind == ControlKind::ToggleRadio)
                OrderGroup_->addButton(button, id);
            connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
        }
        // Controls with a negative id are not registered, so Control() returns null for them. With
        // a repeated id, the later control replaces the earlier one.
        if (id >= 0)
            Controls_.insert(id, control.widget);
    }
    // The label sits under the volume slider, which its mnemonic reaches.
    if (volumeLabel != nullptr)
        volumeLabel->setBuddy(VolumeSlider_);

    // "&Shuffle" shares its mnemonic with "&Stop"; the transport command keeps Alt+S.
    if (auto* shuffle = qobject_cast<QPushButton*>(Control(cmd::Shuffle)))
        shuffle->setShortcut(QKeySequence());
}

// The order matters. InitControls fills the sliders before ApplyOutputOptions, and RefreshAll is
// queued, so it runs from the event loop after SetupWindow and its caller have returned.
void TMainDialog::SetupWindow() {
    InitControls();
    ApplyOutputOptions();
    Tray_.OnDoubleClick = [this] { Command(cmd::ShowApp); };
    Tray_.OnContextMenu = [this](QPoint position) { TrayMenu_->popup(position); };
    Tray_.TrayAddIcon(TrayIcon::Image::Small, QStringLiteral("vorkalin"));
    Timer_.start(kTickMilliseconds, this);
    // Records the running period, so PaceTicks restarts Timer_ only when the period really
    // changes.
    TickInterval_ = kTickMilliseconds;
    CreateHandOverSection();
    SyncModes();
    QMetaObject::invokeMethod(this, &TMainDialog::RefreshAll, Qt::QueuedConnection);
}

void TMainDialog::CleanupWindow() {
    // The timer is stopped first, so no tick polls the hand-over section after it is closed or
    // sets a tip on a removed tray icon.
    Timer_.stop();
    CloseHandOverSection();
    Tray_.TrayDeleteIcon();
    // The callbacks capture this and must not outlive the dialog.
    Tray_.OnDoubleClick = nullptr;
    Tray_.OnContextMenu = nullptr;
}

void TMainDialog::InitControls() {
    if (auto* title = qobject_cast<QLabel*>(Control(cmd::Title)))
        title->setFont(TitleFont_);

    {
        const QSignalBlocker blocker(PositionSlider_);
        PositionSlider_->setPageStep(1);
        PositionSlider_->setSingleStep(1);
        PositionSlider_->setTickPosition(QSlider::TicksBelow);
        PositionSlider_->setTickInterval(1);
        // An empty range until a module is loaded; UpdateModuleInfo then sets 0 to song length -
        // 1.
        PositionSlider_->setRange(0, 0);
    }
    {
        const QSignalBlocker blocker(VolumeSlider_);
        VolumeSlider_->setPageStep(8);
        VolumeSlider_->setSingleStep(1);
        VolumeSlider_->setTickPosition(QSlider::NoTicks);
        // Position 0 (full volume) at the top; the Up key moves the thumb up.
        VolumeSlider_->setInvertedAppearance(true);
        VolumeSlider_->setInvertedControls(true);
        VolumeSlider_->setRange(0, 64);
        // The slider holds 64 - volume: a volume of 64 gives 0 (the top), and a volume of 0 gives
        // 64 (the bottom).
        VolumeSlider_->setValue(64 - Config_.Volume);
    }

    ShowModeToggles();

    for (const int id : {cmd::Play, cmd::Stop, cmd::StepForward, cmd::StepBack, cmd::NextTitle,
                         cmd::PreviousTitle, cmd::Auto}) {
        if (auto* button = qobject_cast<QPushButton*>(Control(id)))
            button->setIcon(ProgramIcon(ButtonIconName(id)));
    }
}

bool TMainDialog::Command(int id) {
    return RunResponse<TMainDialog>(*this, ResponseTable, id);
}

void TMainDialog::timerEvent(QTimerEvent* event) {
    // Only Timer_ reaches EvTimer, under kTimerId because EvTimer ignores other ids; every other
    // timer goes to QDialog.
    if (event->timerId() == Timer_.timerId()) {
        EvTimer(kTimerId);
        return;
    }
    QDialog::timerEvent(event);
}

void TMainDialog::reject() {}

void TMainDialog::CheckModeItems(QMenu* menu, const TBinaryConfig& config) {
    if (menu == nullptr)
        return;
    // Each menu id paired with the settings field it mirrors; any non-zero value checks the item.
    // WindowPattern has no settings field, so it is not set here.
    const struct {
        int id;
        std::int32_t value;
    } mirrors[] = {
        {cmd::MenuShuffle, config.Shuffle},
        {cmd::MenuRepeatOne, config.RepeatOne},
        {cmd::MenuRepeat, config.Repeat},
        {cmd::MenuForward, config.Forward},
        {cmd::MenuBackward, config.Backward},
        {cmd::WindowDisk, config.DiskVisible},
        {cmd::WindowInstruments, config.InstrVisible},
    };
    for (const auto& mirror : mirrors) {
        // Items that are missing, including items inside sub-menus, yield null and are passed
        // over.
        if (QAction* action = FindMenuAction(menu, mirror.id))
            action->setChecked(mirror.value != 0);
    }
}

bool TMainDialog::IsChecked(int id) const {
    // A missing id, or a control that is not a button, reads as unchecked; the setters below
    // likewise do nothing for such ids.
    const auto* button = qobject_cast<const QAbstractButton*>(Control(id));
    return button != nullptr && button->isChecked();
}

void TMainDialog::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
        button->setChecked(checked);
}

void TMainDialog::SetEnabled(int id, bool enabled) {
    if (QWidget* control = Control(id))
        control->setEnabled(enabled);
}

void TMainDialog::SetText(int id, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        label->setText(text);
}

void TMainDialog::CreateHandOverSection() {
    HandOver_.Create();
}

void TMainDialog::PollHandOverSection() {
    HandOver_.Poll();
}

void TMainDialog::CloseHandOverSection() {
    HandOver_.Close();
}
