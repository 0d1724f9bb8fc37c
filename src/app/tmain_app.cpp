#include "app/tmain_app.h"

#include "app/exit_signals.h"
#include "app/mpris/mpris_service.h"
#include "app/qt_tray_icon.h"
#include "app/tmain_frame_window.h"
#include "platform/binary_value_store.h"
#include "platform/command_line.h"
#include "platform/current_directory.h"
#include "platform/handover_section.h"
#include "platform/process_list.h"
#include "settings/binary_config.h"
#include "ui/main/tmain_dialog.h"
#include "ui/playlist/tdisk_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSessionManager>
#include <QSplashScreen>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// The splash window's largest size; a larger bitmap is shrunk to fit.
constexpr int kSplashWidth = 300;
constexpr int kSplashHeight = 300;
// How long after the event loop starts the player goes on the session bus.
constexpr int kRemoteControlDelayMs = 100;
// The sender's box when the running instance has not taken the list of an earlier sender.
constexpr const char* kBusyText =
    "The running vorKalin has not yet taken the files passed to it before, so the command line "
    "parameters could not be passed!";

} // namespace

// The remote control's way into the windows: the main dialog's commands and volume control and
// the playlist's Play.
class MainWindowsRemote final : public MprisHost {
public:
    void RunCommand(int id) override {
        if (MainDialog != nullptr)
            MainDialog->Command(id);
    }
    void SetVolume(int volume) override {
        if (MainDialog != nullptr)
            MainDialog->SetVolume(volume);
    }
    void PlayFile(const std::string& path) override {
        if (DiskDialog != nullptr)
            DiskDialog->PlayFile(path);
    }
};

TMainApp::TMainApp(int& argc, char** argv, lpMIDASPlayer& player, TBinaryConfig& config,
                   BinaryValueStore& store)
    : Argc_(argc), Argv_(argv), Player_(player), Config_(config), Store_(store),
      Lock_(InstanceLock::PathFor(HandOverSection::DefaultPath())) {
    if (!BecomeRunningInstance())
        HandOverCommandLine();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Without a readable current directory the default playlist stays relative to it.
    SetConfigDefaults(Config_, CurrentDirectory().value_or("."));
    Load_ = LoadConfig(Config_, Store_);
    ViewsPath_ = ViewSettingsPath(Store_.Location());
    LoadedViews_ = LoadViewSettings(ViewsPath_);
    Views_ = LoadedViews_;
}

TMainApp::~TMainApp() {
    const std::string where = Store_.Location();
    if (!Load_.mayReplaceStored) {
        std::fprintf(stderr,
                     "vorkalin: the settings in %s could not be read (%s); they are left as they "
                     "are and this run's settings are not saved\n",
                     where.c_str(), Load_.reason.c_str());
    } else if (const FileWriteResult saved = SaveConfig(Config_, Store_); !saved.ok) {
        std::fprintf(stderr, "vorkalin: cannot save the settings to %s: %s\n", where.c_str(),
                     saved.error.c_str());
    }
    if (Views_ != LoadedViews_) {
        if (const FileWriteResult saved = SaveViewSettings(Views_, ViewsPath_); !saved.ok) {
            std::fprintf(stderr, "vorkalin: cannot save the window settings to %s: %s\n",
                         ViewsPath_.c_str(), saved.error.c_str());
        }
    }
    ExitSignals_.reset();
    OwnApplication_.reset();
}

bool TMainApp::BecomeRunningInstance() {
    if (Lock_.TryAcquire())
        return true;
    // Somebody holds the lock: a start at the same moment that the count could not see yet
    // (it had not begun to run the program), or a copy of the program under another name.
    if (InstanceLock::IsHeldByAnyone(Lock_.Path()))
        return false;
    // The lock file cannot be used (another user's file in a shared folder): the count decides.
    return CountProcesses("VORKALIN") <= 1;
}

void TMainApp::HandOverCommandLine() {
    // Nothing is left to save here: a signal ends this process as it is.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    if (QCoreApplication::instance() == nullptr) {
        QCoreApplication::setApplicationName(QString::fromLatin1(kName));
        // Never destroyed: the process ends with _exit.
        new QApplication(Argc_, Argv_);
    }
    const auto showBox = [](const char* caption, const char* text) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                        QMessageBox::Ok);
        box.exec();
    };
    showBox(kName, "Because vorKalin is already in memory, the command line parameters are "
                   "passed to this instance!");

    HandOverSection section;
    switch (section.OpenLive()) {
    case HandOverSection::LiveResult::Ready:
        break;
    case HandOverSection::LiveResult::NotFound:
        showBox("Error", "Could not reopen MMF for IPC!");
        ::_exit(1);
    case HandOverSection::LiveResult::NotUsable:
        showBox("Error", "Could not map MMF for IPC!");
        ::_exit(1);
    }
    if (!section.Map()) {
        section.Close();
        showBox("Error", "Could not map MMF for IPC!");
        ::_exit(1);
    }
    const std::vector<std::string> names = CommandLinePaths();
    // A list the running instance has not taken within the wait is never written over.
    if (!section.TakeTurn()) {
        section.Close();
        showBox("Error", kBusyText);
        ::_exit(1);
    }
    section.WriteList(names);
    section.Close();
    ::_exit(0);
}

QSplashScreen* TMainApp::Splash() const {
    return Splash_.data();
}

QString TMainApp::FindSplashBitmap() {
    const QString local = QString::fromLatin1(kSplashFile);
    if (QFileInfo(local).isFile())
        return local;
    const QString installed = QStringLiteral(VORKALIN_DATA_DIR "/") + local;
    if (QFileInfo(installed).isFile())
        return installed;
    return {};
}

int TMainApp::Run() {
    if (QCoreApplication::instance() == nullptr) {
        QCoreApplication::setApplicationName(QString::fromLatin1(kName));
        QGuiApplication::setDesktopFileName(QStringLiteral("vorkalin"));
        OwnApplication_ = std::make_unique<QApplication>(Argc_, Argv_);
    }
    // A main frame hidden in the tray must not end the program; closing it quits explicitly.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ExitSignals_ = std::make_unique<TExitSignals>();
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, ExitSignals_.get(),
                     [this](QSessionManager& manager) {
                         // The session ends: leave the orderly way, so nothing is lost.
                         manager.setRestartHint(QSessionManager::RestartNever);
                         SessionEnded_ = true;
                         QCoreApplication::exit(0);
                     });

    CreateMainWindow();
    // The bus comes after the window is up: it costs start-up time and nobody waits for it. The
    // frame is the timer's context, so nothing runs once the windows are gone.
    QTimer::singleShot(kRemoteControlDelayMs, Frame_, [this] { StartRemoteControl(); });
    // A signal during start-up (a box was up, say) has asked to leave already.
    const int code = ExitSignals_->Signalled() ? 0 : QCoreApplication::exec();
    DestroyWindows();
    return code;
}

void TMainApp::CreateMainWindow() {
    if (Config_.ShowSplash != 0)
        ShowSplash();

    Tray_ = std::make_unique<QtTrayIcon>();
    auto* dialog = new TMainDialog(Player_, Config_, *Tray_);
    Frame_ = new TMainFrameWindow(dialog, Player_, Config_);
    Tray_->SetMenu(dialog->TrayMenu());
    Frame_->SetTrayIcon(Tray_.get());
    Frame_->SetPatternVisible(Views_.PatternVisible);
    Frame_->SetupWindow();
    Frame_->show();
}

void TMainApp::StartRemoteControl() {
    if (WindowsGoing_ || MainDialog == nullptr)
        return; // a box at the exit runs the event loop once more
    RemoteHost_ = std::make_unique<MainWindowsRemote>();
    Remote_ = std::make_unique<MprisService>(Player_, Config_, *RemoteHost_);
    if (!Remote_->Start()) {
        Remote_.reset();
        return;
    }
    QObject::connect(MainDialog, &TMainDialog::Ticked, Remote_.get(), &MprisService::Refresh);
}

void TMainApp::ShowSplash() {
    const QString path = FindSplashBitmap();
    if (path.isEmpty())
        return;
    QPixmap bitmap(path);
    if (bitmap.isNull())
        return;
    if (bitmap.width() > kSplashWidth || bitmap.height() > kSplashHeight)
        bitmap = bitmap.scaled(kSplashWidth, kSplashHeight, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    auto* splash = new QSplashScreen(bitmap, Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QTimer::singleShot(kSplashTimeoutMs, splash, &QWidget::close);
    Splash_ = splash;
}

void TMainApp::DestroyWindows() {
    WindowsGoing_ = true;
    Remote_.reset(); // off the bus before the windows it drives go
    if (Frame_ != nullptr) {
        const bool userPresent =
            !SessionEnded_ && !(ExitSignals_ != nullptr && ExitSignals_->Signalled());
        Frame_->CleanupWindow(userPresent);
        Views_.PatternVisible = Frame_->PatternVisible();
        Tray_->SetMenu(nullptr); // the menu goes with the frame
        delete Frame_;
        Frame_ = nullptr;
    }
    delete Splash_.data();
    Tray_.reset();
}
