#include "app/tmain_app.h"

#include "settings/binary_config.h"
#include "app/exit_signals.h"
#include "app/qt_tray_icon.h"
#include "app/tmain_frame_window.h"
#include "platform/binary_value_store.h"
#include "platform/current_directory.h"
#include "ui/main/tmain_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QSessionManager>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

lpMIDASPlayer* Player = nullptr;

namespace {

// The splash window's largest size; a larger bitmap is shrunk to fit.
constexpr int kSplashWidth = 300;
constexpr int kSplashHeight = 300;

} // namespace

TMainApp::TMainApp(int& argc, char** argv, lpMIDASPlayer& player,
                   TBinaryConfig& config, BinaryValueStore& store)
    : Argc_(argc), Argv_(argv), Player_(player), Config_(config), Store_(store) {
    if (IsSecondInstance()) {
        // The hand-over of the arguments to the running instance goes here; it ends this
        // process without touching the settings.
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Without a readable current directory the default playlist stays relative to it.
    SetConfigDefaults(Config_, CurrentDirectory().value_or("."));
    const ConfigLoad load = LoadConfig(Config_, Store_);
    MayReplaceStored_ = load.mayReplaceStored;
    UnreadableReason_ = load.reason;
}

TMainApp::~TMainApp() {
    const std::string where = Store_.Location();
    if (!MayReplaceStored_) {
        std::fprintf(stderr,
                     "vorkalin: the settings in %s could not be read (%s); they are left as they "
                     "are and this run's settings are not saved\n",
                     where.c_str(), UnreadableReason_.c_str());
    } else if (const FileWriteResult saved = SaveConfig(Config_, Store_); !saved.ok) {
        std::fprintf(stderr, "vorkalin: cannot save the settings to %s: %s\n", where.c_str(),
                     saved.error.c_str());
    }
    ExitSignals_.reset();
    OwnApplication_.reset();
}

bool TMainApp::IsSecondInstance() {
    return false;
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
                     [](QSessionManager& manager) {
                         // The session ends: leave the orderly way, so nothing is lost.
                         manager.setRestartHint(QSessionManager::RestartNever);
                         QCoreApplication::exit(0);
                     });

    CreateMainWindow();
    const int code = QCoreApplication::exec();
    DestroyWindows();
    return code;
}

void TMainApp::CreateMainWindow() {
    if (Config_.ShowSplash != 0)
        ShowSplash();

    Tray_ = std::make_unique<QtTrayIcon>();
    auto* dialog = new TMainDialog(Player_, Config_, *Tray_);
    Frame_ = new TMainFrameWindow(dialog, Player_, Config_);
    Frame_->SetTrayIcon(Tray_.get());
    Frame_->SetupWindow();
    Frame_->show();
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
    if (Frame_ != nullptr) {
        Frame_->CleanupWindow();
        delete Frame_;
        Frame_ = nullptr;
    }
    delete Splash_.data();
    Tray_.reset();
}
