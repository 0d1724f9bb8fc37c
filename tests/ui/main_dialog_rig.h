#pragma once

#include "engine/lp_midas_player.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "support/fake_tray_icon.h"
#include "support/recording_sound_library.h"
#include "ui/main/tmain_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>

// A main dialog on a real player over a recording sound library, with a fake tray icon and its
// own settings record (the defaults). No main frame and no lower dialogs exist.
class MainDialogRig {
public:
    MainDialogRig() { SetConfigDefaults(Config, "/tmp"); }
    ~MainDialogRig() {
        if (Dialog != nullptr)
            Dialog->CleanupWindow();
    }
    MainDialogRig(const MainDialogRig&) = delete;
    MainDialogRig& operator=(const MainDialogRig&) = delete;

    // Builds the dialog and runs its set-up; with `refresh`, also the queued refresh that
    // follows. The calls to the sound library so far are cleared.
    void Create(bool refresh = true) {
        Dialog = std::make_unique<TMainDialog>(Player, Config, Tray);
        Dialog->SetupWindow();
        if (refresh)
            QCoreApplication::processEvents();
        Sound.ClearCalls();
    }

    // Adds entries /mods/0.mod, /mods/1.mod, ... whose modules are titled "Tune 0", "Tune 1", ...
    // and have `songLength` arrangement entries.
    void AddTitles(int count, int songLength = 24) {
        for (int i = 0; i < count; ++i) {
            const std::string path = "/mods/" + std::to_string(i) + ".mod";
            RecordingSoundLibrary::Module module;
            module.title = "Tune " + std::to_string(i);
            module.songLength = static_cast<std::uint32_t>(songLength);
            Sound.SetModule(path, module);
            Player.AddEntry(path, "entry " + std::to_string(i));
        }
    }

    // Scripts the play status of the running play.
    void SetPlayStatus(int position, int loopCount = 0) {
        MIDASplayStatus status{};
        status.position = static_cast<std::uint32_t>(position);
        status.songLoopCount = static_cast<std::uint32_t>(loopCount);
        Sound.SetPlayStatus(Sound.LastPlayHandle(), status);
    }

    void Tick() { Dialog->EvTimer(kTimerId); }

    QString Text(int id) const { return qobject_cast<QLabel*>(Dialog->Control(id))->text(); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Dialog->Control(id)); }
    QSlider* Slider(int id) const { return qobject_cast<QSlider*>(Dialog->Control(id)); }
    bool Checked(int id) const { return Button(id)->isChecked(); }

    QStringList Calls() const {
        QStringList calls;
        for (const std::string& call : Sound.Calls())
            calls << QString::fromStdString(call);
        return calls;
    }
    bool Called(const QString& call) const { return Calls().contains(call); }
    // The calls whose text starts with `name`.
    QStringList CallsOf(const QString& name) const {
        QStringList found;
        for (const QString& call : Calls())
            if (call.startsWith(name))
                found << call;
        return found;
    }

    RecordingSoundLibrary Sound;
    lpMIDASPlayer Player{Sound};
    TBinaryConfig Config{};
    FakeTrayIcon Tray;
    std::unique_ptr<TMainDialog> Dialog;
};
