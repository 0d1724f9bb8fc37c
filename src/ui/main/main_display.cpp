// The main dialog's tick and its information display.

#include "ui/main/tmain_dialog.h"

#include "engine/lp_midas_player.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/main_frame.h"
#include "ui/path_text.h"
#include "ui/playlist/tdisk_dialog.h"
#include "ui/tray_icon.h"

#include <QSignalBlocker>
#include <QSlider>

#include <string>

namespace {

const QString kNotAvailable = QStringLiteral("n/a");

QString PositionText(int position, int songLength) {
    return QString::number(position + 1) + QLatin1Char('/') + QString::number(songLength);
}

} // namespace

void TMainDialog::EvTimer(int timerId) {
    if (timerId != kTimerId)
        return;
    PollHandOverSection();
    Player_.Poll();
    if (Player_.TakeTitleChanged())
        ShowCurrentTitle();
    UpdatePosition();
    if (MainFrame != nullptr)
        MainFrame->KeepReachable();
    Q_EMIT Ticked();
    PaceTicks();
}

// Hidden in the tray with nothing playing, nothing on the screen changes: the tick slows down
// (second starts are then taken within kQuietTickMilliseconds), and speeds up again at the first
// tick after the frame shows or a play starts.
void TMainDialog::PaceTicks() {
    const bool quiet =
        MainFrame != nullptr && MainFrame->IsHiddenInTray() && !Player_.HasState(psPlaying);
    const int interval = quiet ? kQuietTickMilliseconds : kTickMilliseconds;
    if (interval == TickInterval_)
        return;
    TickInterval_ = interval;
    Timer_.start(interval, this);
}

void TMainDialog::RefreshAll() {
    SyncModes();
    ShowCurrentTitle();
}

void TMainDialog::ShowCurrentTitle() {
    Player_.TakeTitleChanged();
    UpdateModuleInfo();
    if (DiskDialog != nullptr)
        DiskDialog->MarkCurrentTitle();
    if (InstrDialog != nullptr)
        InstrDialog->UpdateInstruments();
}

void TMainDialog::UpdateModuleInfo() {
    UpdateTransportState();
    // Another title may be shown from here on, so the next position display runs in full and
    // the tray tip names the new title even when the position stayed the same.
    LastShownPosition_ = -1;
    const QSignalBlocker blocker(PositionSlider_);
    if (!Player_.HasState(psLoaded)) {
        for (int id = cmd::Title; id <= cmd::Instruments; ++id)
            SetText(id, kNotAvailable);
        PositionSlider_->setRange(0, 0);
        return;
    }

    SetText(cmd::Title, QString::fromUtf8(Player_.GetCurrentName()));
    Tray_.TraySetIcon(Player_.HasState(psPlaying) ? TrayIcon::Image::Play : TrayIcon::Image::Small);
    const std::string path = Player_.GetCurrentPath();
    SetText(cmd::FileName, DecodedPath(EntryFileName(path)));
    SetText(cmd::Type, PathTypeText(path, QStringLiteral("No type")));
    const int songLength = Player_.GetSongLength();
    SetText(cmd::Arrangement, PositionText(PositionSlider_->value(), songLength));
    SetText(cmd::Patterns, QString::number(Player_.GetNumPatterns()));
    SetText(cmd::Channels, QString::number(Player_.GetNumChannels()));
    SetText(cmd::Instruments, QString::number(Player_.GetNumInstruments()));
    PositionSlider_->setRange(0, songLength - 1);
}

void TMainDialog::UpdatePosition() {
    const QSignalBlocker blocker(PositionSlider_);
    if (!Player_.HasState(psLoaded)) {
        if (LastShownPosition_ == kNothingShown)
            return;
        PositionSlider_->setValue(0);
        SetText(cmd::Arrangement, kNotAvailable);
        Tray_.TraySetTip(kNotAvailable);
        LastShownPosition_ = kNothingShown;
        return;
    }

    const int position =
        Player_.HasState(psPlaying) ? Player_.GetPosition() : PositionSlider_->value();
    if (position == LastShownPosition_)
        return;
    // While the user holds the thumb it stays where the mouse put it; the choice counts at release.
    if (!PositionSlider_->isSliderDown())
        PositionSlider_->setValue(position);
    const int songLength = Player_.GetSongLength();
    SetText(cmd::Arrangement, PositionText(position, songLength));
    LastShownPosition_ = position;
    Tray_.TraySetTip(TrayIcon::CutTip(QString::fromUtf8(Player_.GetCurrentName()) +
                                      QStringLiteral(" - ") + PositionText(position, songLength)));
}
