// The main dialog's transport and mode commands and the operations they share.

#include "ui/main/tmain_dialog.h"

#include "app/binary_config.h"
#include "app/tmain_frame_window.h"
#include "app/tray_icon.h"
#include "engine/lp_midas_player.h"
#include "resources/command_ids.h"
#include "sound/sound_library.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/playlist/tdisk_dialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kFullVolume = 64;

enum class OrderField { Shuffle, Forward, Backward };

// Sets one field of the play order; a field that is now set clears the other two.
void SetOrder(TBinaryConfig& config, OrderField field, bool on) {
    if (on) {
        config.Shuffle = 0;
        config.Forward = 0;
        config.Backward = 0;
    }
    const std::int32_t value = on ? 1 : 0;
    switch (field) {
    case OrderField::Shuffle: config.Shuffle = value; break;
    case OrderField::Forward: config.Forward = value; break;
    case OrderField::Backward: config.Backward = value; break;
    }
}

// Shuffle outranks Repeat 1, Repeat 1 outranks the play order, and with no order set the
// player goes backwards.
int AutoDirectionOf(const TBinaryConfig& config) {
    if (config.Shuffle != 0) return adRandom;
    if (config.RepeatOne != 0) return adSame;
    if (config.Forward != 0) return adNext;
    return adPrevious;
}

int MixRateOf(std::int32_t index) {
    static constexpr int kRates[] = {44100, 33075, 22050, 11025, 8000};
    // A damaged index plays at the default rate.
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kRates))) return kRates[0];
    return kRates[index];
}

int OutputModeOf(std::int32_t index) {
    switch (index) {
    case 0: return MIDAS_MODE_16BIT_STEREO;
    case 1: return MIDAS_MODE_16BIT_MONO;
    case 2: return MIDAS_MODE_8BIT_STEREO;
    default: return MIDAS_MODE_8BIT_MONO;
    }
}

int FilterModeOf(std::int32_t index) {
    switch (index) {
    case 0: return MIDAS_FILTER_MORE;
    case 1: return MIDAS_FILTER_NONE;
    default: return MIDAS_FILTER_LESS;
    }
}

} // namespace

void TMainDialog::CmPlay() {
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
    if (!Player_.HasState(psPlaying)) return;
    Player_.SetPosition(Player_.GetPosition() + 1);
    UpdatePosition();
}

void TMainDialog::CmStepBack() {
    if (!Player_.HasState(psPlaying)) return;
    Player_.SetPosition(Player_.GetPosition() - 1);
    UpdatePosition();
}

void TMainDialog::CmPositionSlider() {
    if (Player_.HasState(psPlaying)) Player_.SetPosition(PositionSlider_->value());
    UpdatePosition();
}

void TMainDialog::CmVolumeSlider() {
    Config_.Volume = kFullVolume - VolumeSlider_->value();
    Player_.SetVolume(Config_.Volume);
}

void TMainDialog::CmNextTitle() {
    Player_.Advance(adNext, Player_.GetWrapMode());
    ShowTitleMove();
}

void TMainDialog::CmPreviousTitle() {
    Player_.Advance(adPrevious, Player_.GetWrapMode());
    ShowTitleMove();
}

void TMainDialog::CmAuto() {
    Player_.Advance(Player_.GetAutoDirection(), Player_.GetWrapMode());
    ShowTitleMove();
}

void TMainDialog::ShowTitleMove() {
    if (DiskDialog != nullptr) DiskDialog->MarkCurrentTitle();
    if (InstrDialog != nullptr) InstrDialog->UpdateInstruments();
    UpdateModuleInfo();
}

void TMainDialog::CmRepeatOneToggle() {
    Config_.RepeatOne = IsChecked(cmd::RepeatOne) ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmRepeatToggle() {
    Config_.Repeat = IsChecked(cmd::Repeat) ? 1 : 0;
    SyncModes();
}

void TMainDialog::CmShuffleToggle() {
    SetOrder(Config_, OrderField::Shuffle, IsChecked(cmd::Shuffle));
    SyncModes();
}

void TMainDialog::CmForwardToggle() {
    SetOrder(Config_, OrderField::Forward, IsChecked(cmd::Forward));
    SyncModes();
}

void TMainDialog::CmBackwardToggle() {
    SetOrder(Config_, OrderField::Backward, IsChecked(cmd::Backward));
    SyncModes();
}

void TMainDialog::CmMenuShuffle() {
    SetOrder(Config_, OrderField::Shuffle, Config_.Shuffle == 0);
    SyncModes();
}

void TMainDialog::CmMenuForward() {
    SetOrder(Config_, OrderField::Forward, Config_.Forward == 0);
    SyncModes();
}

void TMainDialog::CmMenuBackward() {
    SetOrder(Config_, OrderField::Backward, Config_.Backward == 0);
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
    SyncModes();
    if (MainFrame != nullptr) MainFrame->PlaceChildFrames();
}

void TMainDialog::CmToggleInstruments() {
    Config_.InstrVisible = Config_.InstrVisible == 0 ? 1 : 0;
    SyncModes();
    if (MainFrame != nullptr) MainFrame->PlaceChildFrames();
}

void TMainDialog::CmShowApp() {
    if (MainFrame != nullptr) MainFrame->ShowApp();
}

// The shell ends the program in order (windows, then settings) once the event loop returns.
void TMainDialog::CmQuit() { QCoreApplication::exit(0); }

// The help file, the Options sheet and the About box are not part of the program yet.
void TMainDialog::CmHelp() {}
void TMainDialog::CmPreferences() {}
void TMainDialog::CmInfo() {}

void TMainDialog::CmDiskNewOpen() {
    if (DiskDialog != nullptr) DiskDialog->CmdNewOpen();
}

void TMainDialog::CmDiskSave() {
    if (DiskDialog != nullptr) DiskDialog->CmdSave();
}

void TMainDialog::CmDiskSaveAs() {
    if (DiskDialog != nullptr) DiskDialog->CmdSaveAs();
}

void TMainDialog::SyncModes() {
    Player_.SetAutoDirection(AutoDirectionOf(Config_));
    Player_.SetWrapMode(Config_.Repeat != 0 ? wmWrap : wmClampStop);

    ShowModeToggles();

    CheckModeItems(TrayMenu_, Config_);
    if (MainFrame != nullptr) {
        for (const int position : {1, 2}) {
            CheckModeItems(MainFrame->MenuBarPopup(position), Config_);
            CheckModeItems(MainFrame->ContextMenuPopup(position), Config_);
        }
    }
}

void TMainDialog::UpdateTransportState() {
    const bool loaded = Player_.HasState(psLoaded);
    const bool playing = Player_.HasState(psPlaying);

    SetEnabled(cmd::Stop, playing);
    SetEnabled(cmd::Play, loaded && !playing);
    for (const int id : {cmd::StepForward, cmd::StepBack, cmd::PositionSlider})
        SetEnabled(id, loaded);
    const bool hasTitles = Player_.GetCount() >= 1;
    for (const int id : {cmd::NextTitle, cmd::PreviousTitle, cmd::Auto}) SetEnabled(id, hasTitles);

    auto* play = qobject_cast<QPushButton*>(Control(cmd::Play));
    auto* stop = qobject_cast<QPushButton*>(Control(cmd::Stop));
    QPushButton* const byDefault = playing ? stop : play;
    QPushButton* const other = playing ? play : stop;
    other->setDefault(false);
    byDefault->setDefault(true);

    Tray_.TraySetIcon(playing  ? TrayIcon::Image::Play
                      : loaded ? TrayIcon::Image::Small
                               : TrayIcon::Image::Nothing);
}

void TMainDialog::ApplyOutputOptions() {
    Player_.Pause();
    Sound_.MIDASsetOption(MIDAS_OPTION_MIXRATE, MixRateOf(Config_.MixRateIndex));
    Sound_.MIDASsetOption(MIDAS_OPTION_OUTPUTMODE, OutputModeOf(Config_.QualityIndex));
    Sound_.MIDASsetOption(MIDAS_OPTION_FILTERMODE, FilterModeOf(Config_.FilterIndex));
    Player_.Resume();
    Player_.SetVolume(Config_.Volume);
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
