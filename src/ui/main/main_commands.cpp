// The main dialog's transport and mode commands and the operations they share.

#include "ui/main/tmain_dialog.h"

#include "engine/lp_midas_player.h"
#include "engine/output_options.h"
#include "engine/play_modes.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "ui/auxiliary/help_file.h"
#include "ui/auxiliary/tinfo_dlg.h"
#include "ui/auxiliary/toptions_sheet.h"
#include "ui/main_frame.h"
#include "ui/playlist/tdisk_dialog.h"
#include "ui/tray_icon.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

constexpr int kFullVolume = 64;

// Copies the five play-mode flags from the settings into the engine's PlayModes; any non-zero
// field counts as on.
PlayModes ModesOf(const TBinaryConfig& config) {
    PlayModes modes;
    modes.Shuffle = config.Shuffle != 0;
    modes.Forward = config.Forward != 0;
    modes.Backward = config.Backward != 0;
    modes.RepeatOne = config.RepeatOne != 0;
    modes.Repeat = config.Repeat != 0;
    return modes;
}

// Sets one field of the play order in the settings, by the engine's rule.
void SetOrder(TBinaryConfig& config, PlayOrder field, bool on) {
    // Only Shuffle, Forward and Backward are written back from the result; RepeatOne and Repeat in
    // the settings keep their values.
    const PlayModes modes = WithOrder(ModesOf(config), field, on);
    config.Shuffle = modes.Shuffle ? 1 : 0;
    config.Forward = modes.Forward ? 1 : 0;
    config.Backward = modes.Backward ? 1 : 0;
}

} // namespace

void TMainDialog::CmPlay() {
    // Playback starts at the slider's current value, so a position chosen while stopped is where
    // play begins; the two updates then refresh the slider and the button states.
    Player_.Play(PositionSlider_->value());
    UpdatePosition();
    UpdateTransportState();
}

void TMainDialog::CmStop() {
    Player_.Stop();
    UpdatePosition();
    UpdateTransportState();
}

void TMainDialog::CmStepForward() {
    // The step is ignored unless playing, and it moves one position from the player's own
    // position, not from the slider's.
    if (!Player_.HasState(psPlaying))
        return;
    Player_.SetPosition(Player_.GetPosition() + 1);
    UpdatePosition();
}

void TMainDialog::CmStepBack() {
    if (!Player_.HasState(psPlaying))
        return;
    Player_.SetPosition(Player_.GetPosition() - 1);
    UpdatePosition();
}

void TMainDialog::CmPositionSlider() {
    // While stopped, moving the slider changes only the display; the player's position is set only
    // during playback.
    if (Player_.HasState(psPlaying))
        Player_.SetPosition(PositionSlider_->value());
    UpdatePosition();
}

void TMainDialog::CmVolumeSlider() {
    // The slider runs inverted: slider 16 gives volume 64 - 16 = 48. The value is stored in the
    // settings before it goes to the player.
    Config_.Volume = kFullVolume - VolumeSlider_->value();
    Player_.SetVolume(Config_.Volume);
}

void TMainDialog::SetVolume(int volume) {
    // This is the inverse mapping, clamped first to 0..64: volume 80 becomes 64 and slider 0, and
    // volume -5 becomes 0 and slider 64.
    VolumeSlider_->setValue(kFullVolume - std::clamp(volume, 0, kFullVolume));
}

void TMainDialog::CmNextTitle() {
    // Next and previous both honour the player's wrap mode; CmAuto also takes its direction from
    // the player.
    Player_.Advance(adNext, Player_.GetWrapMode());
    ShowCurrentTitle();
}

void TMainDialog::CmPreviousTitle() {
    Player_.Advance(adPrevious, Player_.GetWrapMode());
    ShowCurrentTitle();
}

void TMainDialog::CmAuto() {
    Player_.Advance(Player_.GetAutoDirection(), Player_.GetWrapMode());
    ShowCurrentTitle();
}

void TMainDialog::CmRepeatOneToggle() {
    // The toggle commands take the control's new checked state as the value, while the CmMenu
    // commands below invert the stored field; both end in SyncModes, so every view agrees.
    Config_.RepeatOne = IsChecked(cmd::RepeatOne) ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmRepeatToggle() {
    Config_.Repeat = IsChecked(cmd::Repeat) ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmShuffleToggle() {
    SetOrder(Config_, PlayOrder::Shuffle, IsChecked(cmd::Shuffle));
    SyncModes();
}

void TMainDialog::CmForwardToggle() {
    SetOrder(Config_, PlayOrder::Forward, IsChecked(cmd::Forward));
    SyncModes();
}

void TMainDialog::CmBackwardToggle() {
    SetOrder(Config_, PlayOrder::Backward, IsChecked(cmd::Backward));
    SyncModes();
}

void TMainDialog::CmMenuShuffle() {
    SetOrder(Config_, PlayOrder::Shuffle, Config_.Shuffle == 0);
    SyncModes();
}

void TMainDialog::CmMenuForward() {
    SetOrder(Config_, PlayOrder::Forward, Config_.Forward == 0);
    SyncModes();
}

void TMainDialog::CmMenuBackward() {
    SetOrder(Config_, PlayOrder::Backward, Config_.Backward == 0);
    SyncModes();
}

void TMainDialog::CmMenuRepeatOne() {
    Config_.RepeatOne = Config_.RepeatOne == 0 ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmMenuRepeat() {
    Config_.Repeat = Config_.Repeat == 0 ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmToggleDisk() {
    Config_.DiskVisible = Config_.DiskVisible == 0 ? 1 : 0;
    // The flag is flipped first, SyncModes then updates the checks, and only then does the main
    // frame re-place its child windows; each frame call is skipped when MainFrame is null.
    SyncModes();
    if (MainFrame != nullptr)
        MainFrame->PlaceChildFrames();
}

void TMainDialog::CmToggleInstruments() {
    Config_.InstrVisible = Config_.InstrVisible == 0 ? 1 : 0;
    SyncModes();
    if (MainFrame != nullptr)
        MainFrame->PlaceChildFrames();
}

void TMainDialog::CmTogglePattern() {
    // Pattern visibility is held by the main frame, not by the settings, so without a main frame
    // this command only resyncs the modes.
    if (MainFrame != nullptr)
        MainFrame->SetPatternVisible(!MainFrame->PatternVisible());
    SyncModes();
    if (MainFrame != nullptr)
        MainFrame->PlaceChildFrames();
}

void TMainDialog::CmShowApp() {
    if (MainFrame != nullptr)
        MainFrame->ShowApp();
}

// The shell ends the program in order (windows, then settings) once the event loop returns.
void TMainDialog::CmQuit() {
    QCoreApplication::exit(0);
}

void TMainDialog::CmHelp() {
    ShowHelp(this, *Desktop_, QStringLiteral(VORKALIN_DATA_DIR));
}

void TMainDialog::CmPreferences() {
    // An accepted sheet has already written into Config_; ApplyOutputOptions then pushes the
    // output fields to the player. After Cancel, Config_ is unchanged and nothing is pushed.
    TOptionsSheet sheet(Player_, Config_, this);
    if (sheet.exec() == QDialog::Accepted)
        ApplyOutputOptions();
}

void TMainDialog::CmInfo() {
    TInfoDlg dialog(*Desktop_, this);
    dialog.exec();
}

void TMainDialog::CmDiskNewOpen() {
    // Each disk command forwards to the playlist dialog when one exists and does nothing
    // otherwise.
    if (DiskDialog != nullptr)
        DiskDialog->CmdNewOpen();
}

void TMainDialog::CmDiskSave() {
    if (DiskDialog != nullptr)
        DiskDialog->CmdSave();
}

void TMainDialog::CmDiskEmpty() {
    if (DiskDialog != nullptr)
        DiskDialog->CmdEmpty();
}

void TMainDialog::CmDiskSaveAs() {
    if (DiskDialog != nullptr)
        DiskDialog->CmdSaveAs();
}

void TMainDialog::SyncModes() {
    // The player is updated first; then the toggle buttons, the tray menu and the main frame's
    // menu are all set from the same settings.
    ApplyPlayModes(Player_, ModesOf(Config_));

    ShowModeToggles();

    CheckModeItems(TrayMenu_, Config_);
    if (MainFrame != nullptr)
        MainFrame->CheckMenuItems(Config_);
}

void TMainDialog::UpdateTransportState() {
    const bool loaded = Player_.HasState(psLoaded);
    const bool playing = Player_.HasState(psPlaying);

    SetEnabled(cmd::Stop, playing);
    // Play needs a loaded module that is not already playing; stepping and the slider need only a
    // loaded module.
    SetEnabled(cmd::Play, loaded && !playing);
    for (const int id : {cmd::StepForward, cmd::StepBack, cmd::PositionSlider})
        SetEnabled(id, loaded);
    // Title navigation depends only on the player holding at least one title, not on whether a
    // module is loaded.
    const bool hasTitles = Player_.GetCount() >= 1;
    for (const int id : {cmd::NextTitle, cmd::PreviousTitle, cmd::Auto})
        SetEnabled(id, hasTitles);

    auto* play = qobject_cast<QPushButton*>(Control(cmd::Play));
    auto* stop = qobject_cast<QPushButton*>(Control(cmd::Stop));
    // Stop is the default button while playing and Play otherwise; the other button is cleared
    // first, so both are never default together.
    QPushButton* const byDefault = playing ? stop : play;
    QPushButton* const other = playing ? play : stop;
    other->setDefault(false);
    byDefault->setDefault(true);

    // The tray shows the Play image while playing, Small when a module is loaded but stopped, and
    // Nothing when no module is loaded.
    Tray_.TraySetIcon(playing  ? TrayIcon::Image::Play
                      : loaded ? TrayIcon::Image::Small
                               : TrayIcon::Image::Nothing);
}

void TMainDialog::ApplyOutputOptions() {
    OutputOptions options;
    options.MixRateIndex = Config_.MixRateIndex;
    options.QualityIndex = Config_.QualityIndex;
    options.FilterIndex = Config_.FilterIndex;
    // The volume also comes from the settings, so the sheet's options go out with the current
    // volume. The :: call below reaches the free function of the same name, not this member, which
    // would otherwise call itself.
    options.Volume = Config_.Volume;
    ::ApplyOutputOptions(Player_, options);
}

void TMainDialog::ShowModeToggles() {
    SetChecked(cmd::Disk, Config_.DiskVisible != 0);
    SetChecked(cmd::Instr, Config_.InstrVisible != 0);
    // An exclusive group cannot show none of its buttons set.
    OrderGroup_->setExclusive(false);
    SetChecked(cmd::Shuffle, Config_.Shuffle != 0);
    SetChecked(cmd::Backward, Config_.Backward != 0);
    SetChecked(cmd::Forward, Config_.Forward != 0);
    OrderGroup_->setExclusive(true);
    SetChecked(cmd::RepeatOne, Config_.RepeatOne != 0);
    SetChecked(cmd::Repeat, Config_.Repeat != 0);
}
