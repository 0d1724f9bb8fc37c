// The application's start-up and every way out: in process (command 1100, closing the main
// frame, the splash) and with the real program (the signals).

#include "app/exit_signals.h"
#include "app/tmain_app.h"
#include "app/view_settings.h"
#include "engine/lp_midas_player.h"
#include "platform/binary_value_store.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "support/recording_sound_library.h"
#include "ui/main/tmain_dialog.h"
#include "ui/main_frame.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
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

// The settings file, noting whether the windows were already gone when the settings were saved.
class WatchedStore final : public BinaryValueStore {
public:
    explicit WatchedStore(const QString& file) : File_(QFile::encodeName(file).toStdString()) {}

    bool CreateKey() override { return File_.CreateKey(); }
    Value Query(std::size_t limit) override { return File_.Query(limit); }
    FileWriteResult Set(const std::string& bytes) override {
        ++Saves;
        WindowsGoneAtSave = MainFrame == nullptr && MainDialog == nullptr;
        return File_.Set(bytes);
    }
    std::string Location() const override { return File_.Location(); }

    int Saves = 0;
    bool WindowsGoneAtSave = false;

private:
    FileBinaryValueStore File_;
};

// Runs the application in this process; `inLoop` runs once the event loop runs.
int RunApp(BinaryValueStore& store, TBinaryConfig& config, const std::function<void()>& inLoop,
           const std::function<void(TBinaryConfig&)>& beforeRun = {}) {
    RecordingSoundLibrary sound;
    lpMIDASPlayer player(sound);
    int argc = 1;
    char name[] = "vorkalin";
    char* argv[] = {name, nullptr};
    TMainApp app(argc, argv, player, config, store);
    if (beforeRun)
        beforeRun(config);
    WhenLoopRuns(inLoop);
    return app.Run();
}

// Starts the real program on the offscreen platform in `folder` with its settings under
// `configHome`. Its standard error goes to ours unless the caller reads it.
void StartProgram(QProcess& program, const QString& folder, const QString& configHome,
                  bool readErrors = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(readErrors ? QProcess::SeparateChannels
                                             : QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VORKALIN_PROGRAM), {});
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
    void PatternWindowIsKeptBesideTheSettings();
    void PatternWindowStateNeverTurnsAFifoIntoAFile();
    void PatternWindowStateIgnoresAnOversizedFile();
    void Splash_data();
    void Splash();
    void SignalBeforeTheLoopWaitsForIt();
    void SignalsEndTheProgramInOrder_data();
    void SignalsEndTheProgramInOrder();
    void SignalsFromStartToExitTakeTheOrderlyWay();
    void SettingsProblemsAreSaid_data();
    void SettingsProblemsAreSaid();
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
    WatchedStore store(settings);
    TBinaryConfig config{};
    bool windowsShown = false;
    const int code = RunApp(
        store, config,
        [&] {
            windowsShown = MainDialog != nullptr && MainDialog->window()->isVisible();
            // A change made while the program runs must reach the stored value.
            MainDialog->Command(cmd::MenuShuffle);
            switch (way) {
            case 0:
                MainDialog->Command(cmd::Quit);
                break;
            case 1:
                MainDialog->window()->close();
                break;
            case 2:
                ::kill(::getpid(), SIGTERM);
                break;
            }
        },
        [](TBinaryConfig& c) { c.ShowSplash = 0; });

    QCOMPARE(code, 0);
    QVERIFY(windowsShown);
    QCOMPARE(store.Saves, 1);
    QVERIFY(store.WindowsGoneAtSave); // the windows stored their last values before the save
    const std::optional<TBinaryConfig> saved = ReadRecord(settings);
    QVERIFY(saved.has_value());
    QCOMPARE(+saved->Shuffle, 1);
    QCOMPARE(+saved->Forward, 0);
    QCOMPARE(QByteArray(saved->PlaylistPath),
             QFile::encodeName(QDir(cwd.Path()).canonicalPath() + QStringLiteral("/vorKalin.VPL")));
}

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the application once with the settings in `settings`; in the loop it notes whether the
// pattern frame shows, uses the "&Pattern" item `toggles` times and quits. The frame shown
// says "shown"; "hidden" the other way round; "differs" when the frame's state and the window
// do not agree.
QString RunTogglingPattern(const QString& settings, int toggles) {
    WatchedStore store(settings);
    TBinaryConfig config{};
    QString shown;
    RunApp(
        store, config,
        [&] {
            const bool state = MainFrame != nullptr && MainFrame->PatternVisible();
            bool window = false;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("TPatternFrameWindow"))
                    window = widget->isVisible();
            }
            shown = state != window ? QStringLiteral("differs")
                    : state         ? QStringLiteral("shown")
                                    : QStringLiteral("hidden");
            for (int i = 0; i < toggles; ++i)
                MainDialog->Command(cmd::WindowPattern);
            MainDialog->Command(cmd::Quit);
        },
        [](TBinaryConfig& c) { c.ShowSplash = 0; });
    return shown;
}

} // namespace

// Whether the pattern frame shows lives in "Views.ini" beside the settings value, written only
// when it changed; the 349-byte value is never touched by it.
void MainAppTest::PatternWindowIsKeptBesideTheSettings() {
    TemporaryWorkingDirectory cwd;
    const QString settings = cwd.File(QStringLiteral("config/BinaryConfig"));
    const QString views = cwd.File(QStringLiteral("config/Views.ini"));
    const auto visibleInFile = [&] {
        return QSettings(views, QSettings::IniFormat).value(QStringLiteral("PatternView/Visible"));
    };

    // Off by default; a run that leaves it off writes no file for it.
    QCOMPARE(RunTogglingPattern(settings, 0), QStringLiteral("hidden"));
    QVERIFY(!QFileInfo::exists(views));
    const QByteArray record = FileBytes(settings);
    QCOMPARE(record.size(), kRecordSize);

    QCOMPARE(RunTogglingPattern(settings, 1), QStringLiteral("hidden"));
    QCOMPARE(visibleInFile(), QVariant(true));
    QCOMPARE(FileBytes(settings), record);

    // The next run starts with it shown, and turned off, keeps that.
    QCOMPARE(RunTogglingPattern(settings, 1), QStringLiteral("shown"));
    QCOMPARE(visibleInFile(), QVariant(false));
    QCOMPARE(FileBytes(settings), record);
    QCOMPARE(RunTogglingPattern(settings, 0), QStringLiteral("hidden"));
    QCOMPARE(QDir(cwd.File(QStringLiteral("config")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({QStringLiteral("BinaryConfig"), QStringLiteral("Views.ini")}));
}

// A "Views.ini" that is a FIFO is neither read (which could wait for ever) nor replaced.
void MainAppTest::PatternWindowStateNeverTurnsAFifoIntoAFile() {
    TemporaryWorkingDirectory cwd;
    QVERIFY(QDir(cwd.Path()).mkdir(QStringLiteral("config")));
    const QString settings = cwd.File(QStringLiteral("config/BinaryConfig"));
    const QString views = cwd.File(QStringLiteral("config/Views.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(views).constData(), 0600), 0);

    QCOMPARE(RunTogglingPattern(settings, 1), QStringLiteral("hidden"));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(views).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QCOMPARE(QDir(cwd.File(QStringLiteral("config")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("BinaryConfig"), QStringLiteral("Views.ini")}));
}

// A "Views.ini" far larger than the program ever writes is somebody else's file: not read (the
// whole of it would be), the defaults hold.
void MainAppTest::PatternWindowStateIgnoresAnOversizedFile() {
    TemporaryWorkingDirectory cwd;
    const std::string views =
        QFile::encodeName(cwd.File(QStringLiteral("Views.ini"))).toStdString();
    for (const long long padding : {0LL, kMaxViewSettingsBytes}) {
        QFile file(QString::fromStdString(views));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[PatternView]\nVisible=true\n");
        file.write(QByteArray(static_cast<qsizetype>(padding), '\n'));
        file.close();
        QCOMPARE(LoadViewSettings(views).PatternVisible, padding == 0);
    }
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
    WatchedStore store(cwd.File(QStringLiteral("BinaryConfig")));
    RunApp(
        store, config,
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
    StartProgram(program, cwd.Path(), cwd.File(QStringLiteral("config")));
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
    QCOMPARE(+saved->Volume, 64);
    QCOMPARE(QByteArray(saved->PlaylistPath),
             QFile::encodeName(QDir(cwd.Path()).canonicalPath() + QStringLiteral("/vorKalin.VPL")));
}

// A signal can come at any moment: while the program loads its libraries, builds its windows,
// or tears them down after the save. The program is started with SIGTERM blocked, as a parent
// may start it, so the first signal waits for the program itself; then SIGTERM keeps coming
// until the program has ended. Every one of them must take the orderly way.
void MainAppTest::SignalsFromStartToExitTakeTheOrderlyWay() {
    TemporaryWorkingDirectory cwd;
    const QByteArray config = QFile::encodeName(cwd.File(QStringLiteral("config")));
    const QByteArray home = QFile::encodeName(cwd.Path());
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy",
                                            "HOME=" + home.toStdString(),
                                            "XDG_CONFIG_HOME=" + config.toStdString()};
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = VORKALIN_PROGRAM;
    char* argv[] = {program, nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, home.constData());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program, &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    QCOMPARE(spawned, 0);

    int status = 0;
    QElapsedTimer waited;
    waited.start();
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && waited.elapsed() < kWaitMs) {
        ::kill(pid, SIGTERM);
        QTest::qSleep(5);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        QFAIL("the program did not end on SIGTERM");
    }
    QVERIFY2(WIFEXITED(status), "the program was killed by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(ReadRecord(cwd.File(QStringLiteral("config/Orvendahl/VorKalin/V1.0BETA/BinaryConfig")))
                .has_value());
}

void MainAppTest::SettingsProblemsAreSaid_data() {
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("said");
    // A FIFO in the settings file's place would block the start for ever if it were opened
    // like a file; it is left as it is.
    QTest::newRow("settings file is a FIFO")
        << 0
        << QStringLiteral(
               "/BinaryConfig could not be read (not a regular file); they are left as they are");
    QTest::newRow("settings folder cannot be made")
        << 1 << QStringLiteral("cannot save the settings to ");
}

void MainAppTest::SettingsProblemsAreSaid() {
    QFETCH(int, problem);
    QFETCH(QString, said);
    TemporaryWorkingDirectory cwd;
    QString config = cwd.File(QStringLiteral("config"));
    const QString file = config + QStringLiteral("/Orvendahl/VorKalin/V1.0BETA/BinaryConfig");
    if (problem == 0) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        // A plain file where the configuration folder should be: root cannot make it either.
        QFile blocker(config);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }

    QProcess program;
    StartProgram(program, cwd.Path(), config, true);
    QVERIFY(program.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(program.processId(), SIGTERM), kWaitMs);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(kWaitMs)) {
        program.kill();
        QFAIL("the program did not end");
    }
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.contains(said), qPrintable(errors));
    if (problem == 0) {
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
}

QTEST_MAIN(MainAppTest)
#include "main_app_test.moc"
