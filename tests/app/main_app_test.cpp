// The application's start-up and every way out: in process (command 1100, closing the main
// frame, the splash) and with the real program (the signals).

#include "app/binary_config.h"
#include "app/exit_signals.h"
#include "app/tmain_app.h"
#include "app/tmain_frame_window.h"
#include "engine/lp_midas_player.h"
#include "platform/binary_value_store.h"
#include "resources/command_ids.h"
#include "support/recording_sound_library.h"
#include "ui/main/tmain_dialog.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kRecordSize = 349;
constexpr int kWaitMs = 20000;

// A temporary folder made the current directory for the life of the object.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() : Previous_(QDir::currentPath()) {
        if (!Dir_.isValid() || !QDir::setCurrent(Dir_.path()))
            qFatal("no temporary folder");
    }
    ~TemporaryWorkingDirectory() { QDir::setCurrent(Previous_); }
    QString Path() const { return Dir_.path(); }
    QString File(const QString& name) const { return Dir_.filePath(name); }

private:
    QTemporaryDir Dir_;
    QString Previous_;
};

// The settings file's bytes as a record, or nothing when it is missing or not 349 bytes long.
std::optional<TBinaryConfig> ReadRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != kRecordSize)
        return std::nullopt;
    TBinaryConfig record;
    std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

// Runs `action` once the application's event loop runs (showing the splash processes events
// before that).
void WhenLoopRuns(const std::function<void()>& action) {
    QTimer::singleShot(0, [action] {
        if (QThread::currentThread()->loopLevel() == 0)
            WhenLoopRuns(action);
        else
            action();
    });
}

// Runs the application in this process; `inLoop` runs once the event loop runs.
int RunApp(const QString& settingsFile, TBinaryConfig& config, const std::function<void()>& inLoop,
           const std::function<void(TBinaryConfig&)>& beforeRun = {}) {
    RecordingSoundLibrary sound;
    lpMIDASPlayer player(sound);
    FileBinaryValueStore store(QFile::encodeName(settingsFile).toStdString());
    int argc = 1;
    char name[] = "vorkalin";
    char* argv[] = {name, nullptr};
    TMainApp app(argc, argv, player, sound, config, store);
    if (beforeRun)
        beforeRun(config);
    WhenLoopRuns(inLoop);
    return app.Run();
}

// Whether process `pid` has a handler of its own for `signal` (its "SigCgt" mask).
bool CatchesSignal(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (signal - 1))) != 0;
    }
    return false;
}

} // namespace

class MainAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void WaysOutSaveTheSettings_data();
    void WaysOutSaveTheSettings();
    void Splash_data();
    void Splash();
    void SignalBeforeTheLoopWaitsForIt();
    void SignalsEndTheProgramInOrder_data();
    void SignalsEndTheProgramInOrder();
};

void MainAppTest::WaysOutSaveTheSettings_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("command 1100") << 0;
    QTest::newRow("closing the main frame") << 1;
    QTest::newRow("SIGTERM") << 2;
}

void MainAppTest::WaysOutSaveTheSettings() {
    QFETCH(int, way);
    TemporaryWorkingDirectory cwd;
    const QString settings = cwd.File(QStringLiteral("config/BinaryConfig"));
    TBinaryConfig config{};
    bool windowsShown = false;
    const int code = RunApp(
        settings, config,
        [&] {
            windowsShown = MainFrame != nullptr && MainFrame->isVisible();
            // A change made while the program runs must reach the stored value.
            MainDialog->Command(cmd::MenuShuffle);
            switch (way) {
            case 0:
                MainDialog->Command(cmd::Quit);
                break;
            case 1:
                MainFrame->close();
                break;
            case 2:
                ::kill(::getpid(), SIGTERM);
                break;
            }
        },
        [](TBinaryConfig& c) { c.ShowSplash = 0; });

    QCOMPARE(code, 0);
    QVERIFY(windowsShown);
    QVERIFY(MainFrame == nullptr); // the windows were destroyed before the settings were saved
    const std::optional<TBinaryConfig> saved = ReadRecord(settings);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->Shuffle, 1);
    QCOMPARE(saved->Forward, 0);
    QCOMPARE(QByteArray(saved->PlaylistPath),
             QFile::encodeName(QDir(cwd.Path()).canonicalPath() + QStringLiteral("/vorKalin.VPL")));
}

void MainAppTest::Splash_data() {
    QTest::addColumn<int>("showSplash");
    QTest::addColumn<QSize>("bitmapSize");
    QTest::addColumn<QSize>("splashSize"); // empty: no splash
    QTest::newRow("off") << 0 << QSize(300, 300) << QSize();
    QTest::newRow("on") << 1 << QSize(300, 300) << QSize(300, 300);
    QTest::newRow("on, small bitmap") << 1 << QSize(120, 80) << QSize(120, 80);
    QTest::newRow("on, large bitmap shrinks to fit") << 1 << QSize(600, 400) << QSize(300, 200);
}

void MainAppTest::Splash() {
    QFETCH(int, showSplash);
    QFETCH(QSize, bitmapSize);
    QFETCH(QSize, splashSize);
    TemporaryWorkingDirectory cwd;
    QImage bitmap(bitmapSize, QImage::Format_RGB32);
    bitmap.fill(Qt::darkBlue);
    QVERIFY(bitmap.save(cwd.File(QStringLiteral("vorkalin.bmp")), "BMP"));

    TBinaryConfig config{};
    std::optional<QSize> shown;
    RunApp(
        cwd.File(QStringLiteral("BinaryConfig")), config,
        [&] {
            QSplashScreen* splash = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* s = qobject_cast<QSplashScreen*>(widget); s != nullptr && s->isVisible())
                    splash = s;
            }
            shown = splash != nullptr ? splash->pixmap().size() : QSize();
            QCoreApplication::exit(0);
        },
        [&](TBinaryConfig& c) { c.ShowSplash = static_cast<std::uint8_t>(showSplash); });

    QVERIFY(shown.has_value());
    QCOMPARE(*shown, splashSize);
}

void MainAppTest::SignalBeforeTheLoopWaitsForIt() {
    TExitSignals signals;
    QVERIFY(signals.IsInstalled());
    ::raise(SIGTERM);
    // Start-up handles events before the loop runs; the request must not get lost there.
    QCoreApplication::processEvents();
    QTimer::singleShot(kWaitMs, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void MainAppTest::SignalsEndTheProgramInOrder_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void MainAppTest::SignalsEndTheProgramInOrder() {
    QFETCH(int, signal);
    TemporaryWorkingDirectory cwd;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("HOME"), cwd.Path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), cwd.File(QStringLiteral("config")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(cwd.Path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VORKALIN_PROGRAM), {});
    QVERIFY(program.waitForStarted(kWaitMs));

    // Once the handler is in place the signal takes the orderly way, whenever the loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(program.processId(), signal), kWaitMs);
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const std::optional<TBinaryConfig> saved =
        ReadRecord(cwd.File(QStringLiteral("config/Orvendahl/VorKalin/V1.0BETA/BinaryConfig")));
    QVERIFY(saved.has_value());
    QCOMPARE(saved->Volume, 64);
    QCOMPARE(QByteArray(saved->PlaylistPath),
             QFile::encodeName(QDir(cwd.Path()).canonicalPath() + QStringLiteral("/vorKalin.VPL")));
}

QTEST_MAIN(MainAppTest)
#include "main_app_test.moc"
