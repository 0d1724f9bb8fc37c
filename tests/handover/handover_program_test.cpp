// The single-instance hand-over between real processes of the program on a virtual X display
// with a window manager: a running instance and second starts whose boxes are read through the
// desktop's accessibility bus and confirmed with the Return key, as a user would.
//
// Run by on_virtual_display.sh, which provides the display. Each case gives the programs a
// runtime folder of its own, so a vorkalin that the user runs elsewhere changes nothing.

#include "platform/handover_section.h"
#include "platform/instance_lock.h"
#include "platform/process_list.h"

#include "support/desktop_waits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <span>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = kDesktopWaitMs; // bound of every wait of our own
constexpr int kSettleMs = 1000;         // time given to something that must not happen
// These texts are compared whole against the program's box captions and labels, so any change in
// the program's wording must be made here too.
const QString kCaption = QStringLiteral("vorKalin");
const QString kHandOverText = QStringLiteral(
    "Because vorKalin is already in memory, the command line parameters are passed to this "
    "instance!");
// The second field of every playlist line the receiver writes, as PlaylistLines builds them.
const QString kNoTrackInfo = QStringLiteral("No track info available");

// The visible X windows of process `pid` whose title matches `titlePattern`.
QList<qulonglong> Windows(qint64 pid, const QString& titlePattern) {
    QList<qulonglong> windows;
    // xdotool prints one decimal window id per line, so an empty output gives an empty list.
    const QString found = Run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--all"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(pid), QStringLiteral("--name"), titlePattern});
    for (const QString& id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.push_back(id.toULongLong());
    return windows;
}

// Reads the root window's _NET_ACTIVE_WINDOW property and parses the hex id after "# "; gives 0
// when no such id is found.
qulonglong ActiveWindow() {
    const QString active = Run(QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("# (0x[0-9a-f]+)")).match(active);
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// Only a WM_STATE reading Iconic counts; any other state or an empty xprop output counts as not
// minimised.
bool IsIconic(qulonglong window) {
    return Run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")})
        .contains(QStringLiteral("Iconic"));
}

// A message box as the accessibility bus shows it.
struct Box {
    QString caption;
    QStringList texts; // the labels that show text
    // Every push button found under the box, in tree order; WaitForBox only accepts a box with at
    // least one.
    QStringList buttons;
};

// The accessibility bus of a private session bus: reads the boxes of the program's processes.
class AccessibilityBus {
public:
    // Stops the private dbus-daemon with a terminate first, and a kill only if it has not ended
    // within kWaitMs.
    ~AccessibilityBus() {
        if (Session_.state() != QProcess::NotRunning) {
            Session_.terminate();
            if (!Session_.waitForFinished(kWaitMs))
                Session_.kill();
        }
    }

    // Starts the session bus with `home` as its home; returns an error text or empty.
    QString Start(const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_RUNTIME_DIR point at the test's own folder, so the daemon and the
        // accessibility bus it activates below stay apart from the user's session.
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        Session_.setProcessEnvironment(environment);
        // --print-address=1 writes the bus address to standard output as the first line, which is
        // read back below; --nofork keeps the daemon as this QProcess so the destructor can end
        // it.
        Session_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!Session_.waitForStarted(kWaitMs))
            return QStringLiteral("dbus-daemon did not start");
        QElapsedTimer clock;
        clock.start();
        // Polls in 100 ms steps until a whole line is there or kWaitMs has passed; a partial line
        // is not taken.
        while (!Session_.canReadLine() && clock.elapsed() < kWaitMs)
            Session_.waitForReadyRead(100);
        SessionAddress = QString::fromUtf8(Session_.readLine()).trimmed();
        if (SessionAddress.isEmpty())
            return QStringLiteral("dbus-daemon gave no address");

        // A named connection, so it stays apart from Qt's default session bus connection of the
        // test process.
        QDBusConnection session =
            QDBusConnection::connectToBus(SessionAddress, QStringLiteral("handover-session"));
        if (!session.isConnected())
            return QStringLiteral("cannot reach the session bus");
        // Calling org.a11y.Bus on the private session bus has it start the accessibility bus on
        // demand; the first reply argument is that bus's address.
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QStringLiteral("no accessibility bus: ") + reply.errorMessage();
        // Every later query goes through Bus_, so Start must have succeeded before Boxes or
        // WaitForBox are used.
        Bus_ = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(),
                                             QStringLiteral("handover-a11y"));
        return Bus_.isConnected() ? QString() : QStringLiteral("cannot reach the a11y bus");
    }

    // Passed to each program through DBUS_SESSION_BUS_ADDRESS, so the programs register on this
    // private accessibility bus.
    QString SessionAddress;

    // The message boxes that process `pid` shows now.
    QList<Box> Boxes(qint64 pid) {
        QList<Box> boxes;
        // An empty name means no registered application belongs to pid yet, so it has no boxes.
        const QString app = ApplicationOf(pid);
        if (app.isEmpty())
            return boxes;
        // Only direct children of the application's root with the alert role count as boxes; their
        // labels and buttons are gathered from the subtree below them.
        for (const QString& window : Children(app, Root())) {
            if (Role(app, window) != kRoleAlert)
                continue;
            Box box;
            box.caption = Name(app, window);
            Collect(app, window, box, 0);
            boxes.push_back(box);
        }
        return boxes;
    }

    // Waits until process `pid` shows a box with `caption`; returns it, or a box with an empty
    // caption when none came.
    Box WaitForBox(qint64 pid, const QString& caption) {
        // A matching box that has no buttons yet does not end the wait, so a returned box always
        // has a button; if several match, the first in tree order wins.
        Box found;
        WaitFor([&] {
            for (const Box& box : Boxes(pid)) {
                if (box.caption == caption && !box.buttons.isEmpty()) {
                    found = box;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    // Roles of the accessibility protocol.
    static constexpr uint kRoleAlert = 2;
    static constexpr uint kRoleLabel = 29;
    static constexpr uint kRolePushButton = 43;

    static QString Root() { return QStringLiteral("/org/a11y/atspi/accessible/root"); }

    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // Every query blocks for at most 5000 ms. The callers below treat an error reply or one
        // without arguments as empty.
        return Bus_.call(message, QDBus::Block, 5000);
    }

    // The bus name of the application of process `pid` among those registered, or empty.
    QString ApplicationOf(qint64 pid) {
        // The registry root's children are the registered applications. Each one's bus name is
        // matched to pid through the bus daemon's GetConnectionUnixProcessID, asked of the
        // accessibility bus itself; the first match wins.
        for (const QString& app : Services(QStringLiteral("org.a11y.atspi.Registry"), Root())) {
            const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("GetConnectionUnixProcessID"), {app});
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().constFirst().toLongLong() == pid)
                return app;
        }
        return {};
    }

    // The children of a node as (bus name, path) pairs.
    QList<QPair<QString, QString>> ChildNodes(const QString& service, const QString& path) {
        QList<QPair<QString, QString>> children;
        const QDBusMessage reply = Call(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return children;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name;
            QDBusObjectPath object;
            list.beginStructure();
            list >> name >> object;
            list.endStructure();
            children.push_back({name, object.path()});
        }
        list.endArray();
        return children;
    }

    // The bus names of a node's children; for the registry root these are the applications.
    QStringList Services(const QString& service, const QString& path) {
        QStringList names;
        for (const auto& child : ChildNodes(service, path))
            names.push_back(child.first);
        return names;
    }

    // The object paths of a node's children, which Collect and Boxes then query on the same bus
    // name.
    QStringList Children(const QString& service, const QString& path) {
        QStringList paths;
        for (const auto& child : ChildNodes(service, path))
            paths.push_back(child.second);
        return paths;
    }

    // Gives 0 when the reply carries no argument; no role compared here is 0, so such a node
    // counts as none of them.
    uint Role(const QString& service, const QString& path) {
        const QDBusMessage reply = Call(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("GetRole"));
        return reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt();
    }

    QString Name(const QString& service, const QString& path) {
        const QDBusMessage reply = Call(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (reply.arguments().isEmpty())
            return {};
        // The Name property arrives as a D-Bus variant inside the reply's argument, so it is
        // unwrapped twice before the string is read.
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    // Walks the subtree depth first, down to depth 6, which is seven levels below the box. Labels
    // with a non-empty name go to texts and every push button goes to buttons, in tree order; a
    // button with an empty name is still kept.
    void Collect(const QString& service, const QString& path, Box& box, int depth) {
        if (depth > 6)
            return;
        for (const QString& child : Children(service, path)) {
            const uint role = Role(service, child);
            const QString name = Name(service, child);
            if (role == kRoleLabel && !name.isEmpty())
                box.texts.push_back(name);
            if (role == kRolePushButton)
                box.buttons.push_back(name);
            Collect(service, child, box, depth + 1);
        }
    }

    // The private dbus-daemon, running from Start until the destructor.
    QProcess Session_;
    // Not connected until Start replaces it with the accessibility bus connection.
    QDBusConnection Bus_{QString()};
};

// Gives an empty array when the file cannot be opened, so a playlist that was never written
// compares as empty.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether another open file description could take the section's lock right now.
bool LockIsFree(const QString& path) {
    // A fresh open makes a separate open file description, so flock conflicts with a lock held by
    // any process, this one included.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A section file that is missing or cannot be opened counts as not free.
    if (fd < 0)
        return false;
    // LOCK_NB makes the attempt return at once; a lock taken here is released again by the close.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

// Runs real processes of the program against one window manager and one private accessibility bus,
// both kept for the whole run. init gives each test a fresh root folder, cleanup kills any program
// still running, and the helpers start receivers in start and senders in elsewhere.
class HandOverProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void HandsOverAbsoluteNamesAndTheReceiverAddsTheExistingFiles();
    void AFailedHandOverIsSaidAndEndsWithCodeOne_data();
    void AFailedHandOverIsSaidAndEndsWithCodeOne();
    void SendersTakeTurns();
    void TheMainFrameComesToTheFrontOnlyWhenItIsShown_data();
    void TheMainFrameComesToTheFrontOnlyWhenItIsShown();
    void ASenderWhoseTurnRunsOutLeavesThePendingListAlone();
    void ASectionCutShortWhileAListIsPendingIsMadeAgain();
    void OnlyAbsoluteNamesOfRealFilesAreTaken();
    void OfTwoStartsAtTheSameMomentOneRunsAndGetsBothFiles();
    void APlayerWithAnotherRuntimeFolderDoesNotMakeThisOneASender();
    void AReceiverThatCannotMakeItsSectionSaysSoAndRuns_data();
    void AReceiverThatCannotMakeItsSectionSaysSoAndRuns();

private:
    QString Folder(const QString& name) const { return Root_->path() + QLatin1Char('/') + name; }
    // The receiver's section, in the default runtime folder that Environment hands to every
    // program unless a test passes another.
    QString Section() const { return Folder(QStringLiteral("runtime/vorkalni12")); }
    // The playlist the receiver writes into its working folder start; tests read it after the
    // receiver has ended.
    QString Playlist() const { return Folder(QStringLiteral("start/vorKalin.VPL")); }
    // The settings file expected under the test's config folder after an orderly end.
    QString Settings() const {
        return Folder(QStringLiteral("config/Orvendahl/VorKalin/V1.0BETA/BinaryConfig"));
    }
    // Makes a private folder (mode 0700) and returns its path.
    QString MakeFolder(const QString& name) const;
    // Creates the parent folders as needed; the content is not a module, so the tests only depend
    // on whether the file exists.
    void MakeFile(const QString& path) const;

    // A process of the program, ended (if need be) after the test.
    QProcess& NewProgram() { return *Programs_.emplace_back(std::make_unique<QProcess>()); }
    // Gives every program the test's own home, config folder, runtime folder and private session
    // bus. It also forces the X11 platform plugin and a dummy SDL audio driver and drops
    // WAYLAND_DISPLAY. Two programs share a section and lock only when they get the same runtime
    // folder.
    QProcessEnvironment Environment(const QString& runtime) const;
    // Starts the running instance in "start"; `accessible` shows its boxes to the test.
    void LaunchReceiver(QProcess& receiver, bool accessible, const QStringList& arguments = {},
                        const QString& runtime = QString());
    // Starts the running instance and waits until its main frame shows.
    bool StartReceiver(QProcess& receiver, bool accessible = false);
    // Starts a second instance in "elsewhere" with `arguments`.
    void StartSender(QProcess& sender, const QStringList& arguments,
                     const QString& runtime = QString());
    // Presses Return on the visible window of process `pid` with title `caption`.
    bool Confirm(qint64 pid, const QString& caption);
    // Confirms the hand-over box of `sender` once it is read.
    bool ConfirmHandOverBox(QProcess& sender);
    // Waits for the process to end; its exit code, or -1 when it did not end normally.
    static int ExitCode(QProcess& process);
    // Ends the receiver the orderly way; its exit code.
    int EndReceiver(QProcess& receiver);
    // The first `count` bytes of the receiver's section.
    QByteArray SectionBytes(qsizetype count = 4096) const;
    // The names the section holds, whatever its flag says.
    QStringList SectionNames() const;
    // Waits until the receiver has taken a list from its section.
    bool WaitUntilTaken() const;
    // The playlist file's lines for `paths`, as the receiver writes them.
    static QByteArray PlaylistLines(const QStringList& paths);

    QProcess WindowManager_;
    AccessibilityBus Accessibility_;
    QTemporaryDir BusHome_;
    std::unique_ptr<QTemporaryDir> Root_;
    QString Start_;
    QString Elsewhere_;
    std::vector<std::unique_ptr<QProcess>> Programs_;
};

void HandOverProgramTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display: run through on_virtual_display.sh");
    QVERIFY(BusHome_.isValid());
    const QString problem = Accessibility_.Start(BusHome_.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    WindowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(WindowManager_.waitForStarted(kWaitMs));
    QVERIFY2(WaitFor([this] {
                 if (WindowManager_.state() == QProcess::NotRunning)
                     return true;
                 return Run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                     .contains(QStringLiteral("window id"));
             }),
             "openbox did not start");
    QVERIFY2(WindowManager_.state() == QProcess::Running,
             qPrintable(QStringLiteral("openbox ended at its start with exit code %1: %2")
                            .arg(WindowManager_.exitCode())
                            .arg(QString::fromLocal8Bit(WindowManager_.readAllStandardOutput() +
                                                        WindowManager_.readAllStandardError()))));
}

void HandOverProgramTest::cleanupTestCase() {
    WindowManager_.terminate();
    if (!WindowManager_.waitForFinished(kWaitMs))
        WindowManager_.kill();
}

void HandOverProgramTest::init() {
    Root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Root_->isValid());
    for (const char* name : {"home", "config", "runtime", "start", "elsewhere"})
        MakeFolder(QString::fromLatin1(name));
    Start_ = QDir(Folder(QStringLiteral("start"))).canonicalPath();
    Elsewhere_ = QDir(Folder(QStringLiteral("elsewhere"))).canonicalPath();
}

void HandOverProgramTest::cleanup() {
    for (const std::unique_ptr<QProcess>& program : Programs_) {
        if (program->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(program->processId()), SIGCONT);
            program->kill();
            program->waitForFinished(kWaitMs);
        }
    }
    Programs_.clear();
    Root_.reset();
}

QString HandOverProgramTest::MakeFolder(const QString& name) const {
    const QString path = Folder(name);
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void HandOverProgramTest::MakeFile(const QString& path) const {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a module, but a file");
}

QProcessEnvironment HandOverProgramTest::Environment(const QString& runtime) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), Folder(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Folder(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Accessibility_.SessionAddress);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

void HandOverProgramTest::LaunchReceiver(QProcess& receiver, bool accessible,
                                         const QStringList& arguments, const QString& runtime) {
    QProcessEnvironment environment =
        Environment(runtime.isEmpty() ? Folder(QStringLiteral("runtime")) : runtime);
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes Qt register on the accessibility bus with no
    // assistive tool running; without it the receiver's boxes cannot be read.
    if (accessible)
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    receiver.setProcessEnvironment(environment);
    receiver.setWorkingDirectory(Start_);
    // The program's standard error reaches the test log, while its standard output stays in the
    // QProcess.
    receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Does not wait for the start; StartReceiver or the calling test does that.
    receiver.start(QStringLiteral(VORKALIN_PROGRAM), arguments);
}

bool HandOverProgramTest::StartReceiver(QProcess& receiver, bool accessible) {
    LaunchReceiver(receiver, accessible);
    // Counts as started once the process has a visible window whose title begins with vorKalin.
    return receiver.waitForStarted(kWaitMs) && WaitFor([&] {
               return !Windows(receiver.processId(), QStringLiteral("^vorKalin")).isEmpty();
           });
}

void HandOverProgramTest::StartSender(QProcess& sender, const QStringList& arguments,
                                      const QString& runtime) {
    QProcessEnvironment environment =
        Environment(runtime.isEmpty() ? Folder(QStringLiteral("runtime")) : runtime);
    // Senders always register on the accessibility bus, since every test reads their boxes.
    // StartSender waits only for the process to start, not for a box.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    sender.setProcessEnvironment(environment);
    sender.setWorkingDirectory(Elsewhere_);
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(QStringLiteral(VORKALIN_PROGRAM), arguments);
    sender.waitForStarted(kWaitMs);
}

bool HandOverProgramTest::Confirm(qint64 pid, const QString& caption) {
    QList<qulonglong> windows;
    if (!WaitFor([&] {
            // The caption is anchored at both ends, so only a window titled exactly caption
            // matches.
            windows = Windows(pid, QLatin1Char('^') + caption + QLatin1Char('$'));
            return !windows.isEmpty();
        }))
        return false;
    // Activates the first match and then sends Return with any held modifiers cleared. The true
    // returned below only says the key was sent, not that the box closed.
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(windows.constFirst()), QStringLiteral("key"),
                                    QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    return true;
}

bool HandOverProgramTest::ConfirmHandOverBox(QProcess& sender) {
    const Box box = Accessibility_.WaitForBox(sender.processId(), kCaption);
    // Return is pressed only when the box read is the hand-over box with a single OK button. Any
    // other box is left open and false is returned.
    return box.texts == QStringList{kHandOverText} &&
           box.buttons == QStringList{QStringLiteral("OK")} &&
           Confirm(sender.processId(), kCaption);
}

int HandOverProgramTest::ExitCode(QProcess& process) {
    // A process that has not ended within kWaitMs, or that was ended by a signal, gives -1, so it
    // never compares equal to an expected 0 or 1.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int HandOverProgramTest::EndReceiver(QProcess& receiver) {
    // SIGTERM is the orderly end. After it the tests expect exit code 0, a written playlist and
    // the section file removed.
    receiver.terminate();
    return ExitCode(receiver);
}

QByteArray HandOverProgramTest::SectionBytes(qsizetype count) const {
    QFile file(Section());
    // Gives an empty array when the section file cannot be opened, and fewer bytes when the file
    // is shorter; the size checks of the callers rely on both.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(count);
}

QStringList HandOverProgramTest::SectionNames() const {
    // Reads up to 65536 bytes and leaves the parsing to ReadHandOverNames, so the names are read
    // as the platform code reads them. Each byte name is decoded with the local file name
    // encoding.
    const QByteArray bytes = SectionBytes(1 << 16);
    QStringList names;
    for (const std::string& name : ReadHandOverNames(std::span<const unsigned char>(
             reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size())))
        names.push_back(QFile::decodeName(QByteArray::fromStdString(name)));
    return names;
}

bool HandOverProgramTest::WaitUntilTaken() const {
    return WaitFor([&] {
        const QByteArray bytes = SectionBytes(2);
        // Byte 0 back to 0 while byte 1 is non-zero: a freshly made, all-zero section never
        // matches, so only a list that was written and then taken does.
        return bytes.size() == 2 && bytes[0] == 0 && bytes[1] != 0;
    });
}

QByteArray HandOverProgramTest::PlaylistLines(const QStringList& paths) {
    QByteArray lines;
    for (const QString& path : paths)
        lines += "'" + QFile::encodeName(path) + "','" + kNoTrackInfo.toUtf8() + "'\r\r\n";
    return lines;
}

void HandOverProgramTest::HandsOverAbsoluteNamesAndTheReceiverAddsTheExistingFiles() {
    // near.mod and sub/deeper.s3m are relative to the sender's folder elsewhere, so they must
    // arrive made absolute against it. gone.mod does not exist but is still handed over; only the
    // receiver leaves it out of the playlist.
    MakeFile(Elsewhere_ + QStringLiteral("/near.mod"));
    MakeFile(Elsewhere_ + QStringLiteral("/sub/deeper.s3m"));
    MakeFile(Start_ + QStringLiteral("/absolute.xm"));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    // A freshly made section starts zeroed.
    QCOMPARE(SectionBytes(2), QByteArray(2, '\0'));

    QProcess& sender = NewProgram();
    QElapsedTimer clock;
    clock.start();
    StartSender(sender, {QStringLiteral("near.mod"), QStringLiteral("sub/deeper.s3m"),
                         Start_ + QStringLiteral("/absolute.xm"), QStringLiteral("gone.mod")});
    const Box box = Accessibility_.WaitForBox(sender.processId(), kCaption);
    const qint64 toBox = clock.elapsed();
    QCOMPARE(box.texts, QStringList{kHandOverText});
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(SectionBytes(), QByteArray(4096, '\0')); // nothing is written before the OK
    QVERIFY(Confirm(sender.processId(), kCaption));
    clock.restart();
    // Looked at often, for the figure below; the wait is bounded as every other.
    while (!(SectionBytes(2).size() == 2 && SectionBytes(2)[0] == 0 && SectionBytes(2)[1] != 0) &&
           clock.elapsed() < kWaitMs)
        QThread::msleep(1);
    qInfo("second start: %lld ms to its box (read over the accessibility bus), %lld ms from the "
          "OK to the list taken by the running instance",
          toBox, clock.elapsed());
    // A sender that handed its list over ends with 0.
    QCOMPARE(ExitCode(sender), 0);

    QVERIFY2(WaitUntilTaken(), "the running instance did not take the list");
    const QStringList handedOver = {
        Elsewhere_ + QStringLiteral("/near.mod"), Elsewhere_ + QStringLiteral("/sub/deeper.s3m"),
        Start_ + QStringLiteral("/absolute.xm"), Elsewhere_ + QStringLiteral("/gone.mod")};
    QCOMPARE(SectionNames(), handedOver);

    QCOMPARE(EndReceiver(receiver), 0);
    // The receiver keeps only the first three names, the files that exist.
    QCOMPARE(ReadAll(Playlist()), PlaylistLines(handedOver.mid(0, 3)));
    QVERIFY2(!QFileInfo::exists(Section()), "the section file stays after the exit");
}

// Each row sets up what the sender finds at the section's place in other-runtime: nothing, a
// 4096-byte file (shorter than a section), or a symbolic link to the receiver's live section. Each
// row also names the error text the sender must show.
void HandOverProgramTest::AFailedHandOverIsSaidAndEndsWithCodeOne_data() {
    QTest::addColumn<QString>("sectionThere"); // what the sender finds in its runtime folder
    QTest::addColumn<QString>("text");
    QTest::newRow("no section") << QString() << QStringLiteral("Could not reopen MMF for IPC!");
    QTest::newRow("section cut short")
        << QStringLiteral("short") << QStringLiteral("Could not map MMF for IPC!");
    QTest::newRow("symbolic link to the section")
        << QStringLiteral("link") << QStringLiteral("Could not reopen MMF for IPC!");
}

void HandOverProgramTest::AFailedHandOverIsSaidAndEndsWithCodeOne() {
    QFETCH(QString, sectionThere);
    QFETCH(QString, text);
    MakeFile(Elsewhere_ + QStringLiteral("/near.mod"));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    // There a running instance holds the lock, so a start hands over, but it never makes a
    // section of its own and ends while the sender waits for one.
    const QString runtime = MakeFolder(QStringLiteral("other-runtime"));
    const QString there = runtime + QStringLiteral("/vorkalni12");
    // Holding the instance lock of other-runtime is what makes a start there hand over, though no
    // program runs there.
    auto stuck = std::make_unique<InstanceLock>(
        InstanceLock::PathFor(QFile::encodeName(there).toStdString()));
    QVERIFY(stuck->TryAcquire());
    QByteArray shortSection(4096, '\0');
    if (sectionThere == QLatin1String("short")) {
        QFile file(there);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(shortSection);
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (sectionThere == QLatin1String("link")) {
        // The link points at the receiver's live section. The sender must show the reopen error,
        // and the checks below confirm that the live section stayed zeroed.
        QVERIFY(QFile::link(Section(), there));
    }

    QProcess& sender = NewProgram();
    StartSender(sender, {QStringLiteral("near.mod")}, runtime);
    QVERIFY(ConfirmHandOverBox(sender));
    // The lock is given up only after the hand-over box is confirmed, so the sender never finds a
    // section it can use.
    stuck.reset();
    const Box box = Accessibility_.WaitForBox(sender.processId(), QStringLiteral("Error"));
    QCOMPARE(box.texts, QStringList{text});
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(Confirm(sender.processId(), QStringLiteral("Error")));
    QCOMPARE(ExitCode(sender), 1);

    // The short file is left byte for byte as it was written.
    if (sectionThere == QLatin1String("short"))
        QCOMPARE(ReadAll(there), shortSection);
    // Neither the receiver's section nor its playlist received the sender's name.
    QCOMPARE(SectionBytes(), QByteArray(4096, '\0'));
    QCOMPARE(EndReceiver(receiver), 0);
    QVERIFY(!ReadAll(Playlist()).contains("near.mod"));
}

void HandOverProgramTest::SendersTakeTurns() {
    for (const char* name : {"first.mod", "second.mod"})
        MakeFile(Elsewhere_ + QLatin1Char('/') + QLatin1String(name));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    QProcess& first = NewProgram();
    QProcess& second = NewProgram();
    StartSender(first, {QStringLiteral("first.mod")});
    StartSender(second, {QStringLiteral("second.mod")});
    QCOMPARE(Accessibility_.WaitForBox(first.processId(), kCaption).texts,
             QStringList{kHandOverText});
    QCOMPARE(Accessibility_.WaitForBox(second.processId(), kCaption).texts,
             QStringList{kHandOverText});

    // While the running instance is stopped, nobody takes the first list.
    const auto receiverPid = static_cast<pid_t>(receiver.processId());
    // Freezing the receiver keeps the first list pending, so the second sender has to wait for its
    // turn.
    QCOMPARE(::kill(receiverPid, SIGSTOP), 0);
    QVERIFY(Confirm(first.processId(), kCaption));
    QCOMPARE(ExitCode(first), 0);
    QVERIFY(Confirm(second.processId(), kCaption));
    // The second sender holds its turn and waits for the first list to be taken...
    const bool waits =
        WaitFor([&] { return !LockIsFree(Section()) || second.state() == QProcess::NotRunning; });
    // The receiver is resumed before the check, so it can take the first list and the second
    // sender can go on.
    QCOMPARE(::kill(receiverPid, SIGCONT), 0);
    QVERIFY2(waits, "the second sender neither took its turn nor ended");
    // ...and hands its list over once the running instance took the first.
    QCOMPARE(ExitCode(second), 0);
    QVERIFY(WaitFor([&] {
        // Both lists taken: byte 0 is 0 again and the names left in the section are the second
        // list's.
        return SectionBytes(1) == QByteArray(1, '\0') &&
               SectionNames() == QStringList{Elsewhere_ + QStringLiteral("/second.mod")};
    }));

    QCOMPARE(EndReceiver(receiver), 0);
    // The playlist keeps the order in which the lists were taken.
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/first.mod"),
                                                 Elsewhere_ + QStringLiteral("/second.mod")}));
}

void HandOverProgramTest::TheMainFrameComesToTheFrontOnlyWhenItIsShown_data() {
    QTest::addColumn<bool>("minimised");
    QTest::newRow("shown") << false;
    QTest::newRow("minimised") << true;
}

void HandOverProgramTest::TheMainFrameComesToTheFrontOnlyWhenItIsShown() {
    QFETCH(bool, minimised);
    MakeFile(Elsewhere_ + QStringLiteral("/near.mod"));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    // value(0) gives 0 when no window matched.
    const qulonglong frame = Windows(receiver.processId(), QStringLiteral("^vorKalin")).value(0);
    if (minimised) {
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(frame)});
        QVERIFY(WaitFor([&] { return IsIconic(frame); }));
    }

    // A second box that stays open holds the focus once the first is gone.
    QProcess& sender = NewProgram();
    QProcess& bystander = NewProgram();
    StartSender(sender, {QStringLiteral("near.mod")});
    // A start with no arguments still shows the hand-over box.
    StartSender(bystander, {});
    QCOMPARE(Accessibility_.WaitForBox(sender.processId(), kCaption).texts,
             QStringList{kHandOverText});
    QCOMPARE(Accessibility_.WaitForBox(bystander.processId(), kCaption).texts,
             QStringList{kHandOverText});
    const qulonglong bystanderBox = Windows(bystander.processId(), kCaption).value(0);
    // The bystander's box is made the active window, so the focus stays away from the main frame
    // unless the receiver raises it.
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(bystanderBox)});
    QVERIFY(Confirm(sender.processId(), kCaption));
    QCOMPARE(ExitCode(sender), 0);
    QVERIFY(WaitUntilTaken());

    if (minimised) {
        // In the minimised case nothing is awaited, so the test waits kSettleMs before checking
        // that the frame stayed minimised and inactive.
        QTest::qWait(kSettleMs);
        QVERIFY2(IsIconic(frame), "the minimised main frame was restored");
        QVERIFY(ActiveWindow() != frame);
    } else {
        QVERIFY2(WaitFor([&] { return ActiveWindow() == frame; }),
                 "the main frame did not come to the front");
    }

    QVERIFY(Confirm(bystander.processId(), kCaption));
    QCOMPARE(ExitCode(bystander), 0);
    QCOMPARE(EndReceiver(receiver), 0);
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/near.mod")}));
}

void HandOverProgramTest::ASenderWhoseTurnRunsOutLeavesThePendingListAlone() {
    for (const char* name : {"first.mod", "second.mod"})
        MakeFile(Elsewhere_ + QLatin1Char('/') + QLatin1String(name));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    const auto receiverPid = static_cast<pid_t>(receiver.processId());
    // The receiver is frozen before any sender starts, so the first list stays pending for the
    // whole of the second sender's wait.
    QCOMPARE(::kill(receiverPid, SIGSTOP), 0);
    QProcess& first = NewProgram();
    StartSender(first, {QStringLiteral("first.mod")});
    QVERIFY(ConfirmHandOverBox(first));
    QCOMPARE(ExitCode(first), 0);

    // Nobody takes the first list within the second sender's wait.
    QProcess& second = NewProgram();
    StartSender(second, {QStringLiteral("second.mod")});
    QVERIFY(ConfirmHandOverBox(second));
    // The second sender gives up after its wait and says why in an Error box.
    const Box box = Accessibility_.WaitForBox(second.processId(), QStringLiteral("Error"));
    QCOMPARE(box.texts, QStringList{QStringLiteral(
                            "The running vorKalin has not yet taken the files passed to it before, "
                            "so the command line parameters could not be passed!")});
    // The failed second sender did not touch the pending first list.
    QCOMPARE(SectionNames(), QStringList{Elsewhere_ + QStringLiteral("/first.mod")});
    QVERIFY(Confirm(second.processId(), QStringLiteral("Error")));
    QCOMPARE(ExitCode(second), 1);

    // Once resumed, the receiver takes the first list; second.mod never reaches the playlist.
    QCOMPARE(::kill(receiverPid, SIGCONT), 0);
    QVERIFY(WaitUntilTaken());
    QCOMPARE(EndReceiver(receiver), 0);
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/first.mod")}));
}

void HandOverProgramTest::ASectionCutShortWhileAListIsPendingIsMadeAgain() {
    for (const char* name : {"lost.mod", "later.mod"})
        MakeFile(Elsewhere_ + QLatin1Char('/') + QLatin1String(name));
    QProcess& receiver = NewProgram();
    // Accessible, since this test reads the receiver's own error box.
    QVERIFY(StartReceiver(receiver, true));
    const auto receiverPid = static_cast<pid_t>(receiver.processId());
    QCOMPARE(::kill(receiverPid, SIGSTOP), 0);
    QProcess& sender = NewProgram();
    StartSender(sender, {QStringLiteral("lost.mod")});
    QVERIFY(ConfirmHandOverBox(sender));
    QCOMPARE(ExitCode(sender), 0);
    // Another process cuts the section short while the list is pending: the list is still in
    // the bytes that are left, but reading or clearing the flag through a mapping would fault.
    QVERIFY(QFile::resize(Section(), 4096));
    QCOMPARE(::kill(receiverPid, SIGCONT), 0);

    // The resumed receiver finds the section too short to map and shows the map error instead of
    // reading the list.
    const Box box = Accessibility_.WaitForBox(receiverPid, QStringLiteral("Error"));
    QCOMPARE(box.texts, QStringList{QStringLiteral("Could not map MMF for IPC!")});
    QTest::qWait(kSettleMs); // ten ticks later there is still this one box
    // Later ticks do not stack more boxes on top of the first.
    QCOMPARE(Accessibility_.Boxes(receiverPid).size(), 1);
    QVERIFY(Confirm(receiverPid, QStringLiteral("Error")));
    // The next tick makes the section again.
    QVERIFY(WaitFor([&] { return QFileInfo(Section()).size() == qint64(HandOverSection::kSize); }));

    QProcess& later = NewProgram();
    StartSender(later, {QStringLiteral("later.mod")});
    QVERIFY(ConfirmHandOverBox(later));
    QCOMPARE(ExitCode(later), 0);
    QVERIFY(WaitUntilTaken());
    QCOMPARE(EndReceiver(receiver), 0);
    // lost.mod, pending when the section was cut, never reaches the playlist.
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/later.mod")}));
}

void HandOverProgramTest::OnlyAbsoluteNamesOfRealFilesAreTaken() {
    MakeFile(Start_ + QStringLiteral("/relative.mod")); // in the running instance's folder
    MakeFile(Elsewhere_ + QStringLiteral("/real.mod"));
    QProcess& receiver = NewProgram();
    QVERIFY(StartReceiver(receiver));
    {
        // Another program of the user writes into the section as a sender does.
        HandOverSection section(QFile::encodeName(Section()).toStdString());
        // The order a sender follows: find the receiver's section ready, map it and take the turn,
        // and only then write the list.
        QCOMPARE(section.OpenLive(), HandOverSection::LiveResult::Ready);
        QVERIFY(section.Map() && section.TakeTurn());
        // Only the last name may survive. relative.mod is refused although it exists in the
        // receiver's folder, and the two /proc entries are refused although they exist.
        section.WriteList(
            {"relative.mod", "/proc/self/mem", "/proc/self/status",
             QFile::encodeName(Elsewhere_ + QStringLiteral("/real.mod")).toStdString()});
    }
    // The braces have ended the section object before this wait.
    QVERIFY(WaitUntilTaken());
    QCOMPARE(EndReceiver(receiver), 0);
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/real.mod")}));
}

void HandOverProgramTest::OfTwoStartsAtTheSameMomentOneRunsAndGetsBothFiles() {
    for (const char* name : {"one.mod", "two.mod"})
        MakeFile(Start_ + QLatin1Char('/') + QLatin1String(name));
    // A file manager opening two selected files starts two processes at once.
    QProcess& one = NewProgram();
    QProcess& two = NewProgram();
    // Both are launched as receivers, with the same runtime folder, working folder and
    // accessibility on, so which one runs is decided only by the program itself.
    LaunchReceiver(one, true, {QStringLiteral("one.mod")});
    LaunchReceiver(two, true, {QStringLiteral("two.mod")});
    QVERIFY(one.waitForStarted(kWaitMs) && two.waitForStarted(kWaitMs));

    QProcess* sender = nullptr;
    QVERIFY2(WaitFor([&] {
                 // Whichever process shows the hand-over box is the sender; the test does not
                 // assume which one it is.
                 for (QProcess* program : {&one, &two}) {
                     for (const Box& box : Accessibility_.Boxes(program->processId())) {
                         if (box.texts == QStringList{kHandOverText})
                             sender = program;
                     }
                 }
                 return sender != nullptr;
             }),
             "neither start handed over");
    QProcess& running = sender == &one ? two : one;
    QVERIFY(Confirm(sender->processId(), kCaption));
    // A sender that gave up shows a box instead of ending; say which.
    if (!sender->waitForFinished(kWaitMs)) {
        const QList<Box> boxes = Accessibility_.Boxes(sender->processId());
        QFAIL(qPrintable(QStringLiteral("the second start did not end; its box: ") +
                         (boxes.isEmpty() ? QString() : boxes.constFirst().texts.join(u' '))));
    }
    // Reached only if the sender ended within the wait above, so the exit code is already known.
    QCOMPARE(ExitCode(*sender), 0);
    QVERIFY(WaitUntilTaken());
    // The running instance must still show its main frame after taking the list.
    QVERIFY(WaitFor(
        [&] { return !Windows(running.processId(), QStringLiteral("^vorKalin")).isEmpty(); }));
    QCOMPARE(EndReceiver(running), 0);

    QStringList files = {Start_ + QStringLiteral("/one.mod"), Start_ + QStringLiteral("/two.mod")};
    if (sender == &one)
        std::swap(files[0], files[1]); // the running instance's own file comes first
    QCOMPARE(ReadAll(Playlist()), PlaylistLines(files));
}

void HandOverProgramTest::APlayerWithAnotherRuntimeFolderDoesNotMakeThisOneASender() {
    // The user's own player runs elsewhere on the machine (another session, a test run).
    QProcess& elsewhere = NewProgram();
    // This program runs with its own runtime folder, but shares the home, config and start
    // folders.
    LaunchReceiver(elsewhere, false, {}, MakeFolder(QStringLiteral("other-runtime")));
    QVERIFY(elsewhere.waitForStarted(kWaitMs));
    QVERIFY(WaitFor(
        [&] { return !Windows(elsewhere.processId(), QStringLiteral("^vorKalin")).isEmpty(); }));

    MakeFile(Elsewhere_ + QStringLiteral("/near.mod"));
    QProcess& receiver = NewProgram();
    // The new program must not hand over to the one in other-runtime, but run as the instance of
    // the default folder.
    QVERIFY2(StartReceiver(receiver), "the program did not run as the instance of its own folder");
    QProcess& sender = NewProgram();
    StartSender(sender, {QStringLiteral("near.mod")});
    QVERIFY(ConfirmHandOverBox(sender));
    QCOMPARE(ExitCode(sender), 0);
    QVERIFY(WaitUntilTaken());
    // The other player shares the folder, so it ends first and the last playlist written is ours.
    QCOMPARE(EndReceiver(elsewhere), 0);
    QCOMPARE(EndReceiver(receiver), 0);
    QCOMPARE(ReadAll(Playlist()), PlaylistLines({Elsewhere_ + QStringLiteral("/near.mod")}));
}

void HandOverProgramTest::AReceiverThatCannotMakeItsSectionSaysSoAndRuns_data() {
    QTest::addColumn<bool>("terminated"); // SIGTERM while the first box is up
    QTest::newRow("boxes confirmed") << false;
    QTest::newRow("stop signal under the box") << true;
}

void HandOverProgramTest::AReceiverThatCannotMakeItsSectionSaysSoAndRuns() {
    QFETCH(bool, terminated);
    // A folder where the section file belongs makes the section impossible to create.
    QVERIFY(QDir().mkdir(Section())); // a folder where the section belongs
    QProcess& receiver = NewProgram();
    LaunchReceiver(receiver, true);
    QVERIFY(receiver.waitForStarted(kWaitMs));

    if (terminated) {
        const Box box = Accessibility_.WaitForBox(receiver.processId(), QStringLiteral("Error"));
        // With SIGTERM arriving while the first error box is still open, the program must end in
        // order with code 0.
        QCOMPARE(box.texts, QStringList{QStringLiteral("Could not open MMF for IPC.")});
        // A logout: the program ends the orderly way with everything saved, at once.
        QCOMPARE(EndReceiver(receiver), 0);
        QVERIFY2(QFileInfo::exists(Settings()), "the settings were not saved");
        QVERIFY2(QFileInfo::exists(Playlist()), "the playlist was not written");
        return;
    }
    // Confirming the open error is followed by the map error. Each wait below lasts until the
    // confirmed box is gone, so the next WaitForBox cannot return the box just confirmed.
    for (const char* text : {"Could not open MMF for IPC.", "Could not map MMF for IPC!"}) {
        const Box box = Accessibility_.WaitForBox(receiver.processId(), QStringLiteral("Error"));
        QCOMPARE(box.texts, QStringList{QString::fromLatin1(text)});
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(Confirm(receiver.processId(), QStringLiteral("Error")));
        QVERIFY(WaitFor([&] {
            const QList<Box> boxes = Accessibility_.Boxes(receiver.processId());
            return boxes.isEmpty() || boxes.constFirst().texts != QStringList{text};
        }));
    }
    // After both errors the program still runs and shows its main frame.
    QVERIFY(WaitFor(
        [&] { return !Windows(receiver.processId(), QStringLiteral("^vorKalin")).isEmpty(); }));
    // The program leaves the folder in the section's place as it found it.
    QVERIFY(QFileInfo(Section()).isDir());
    QCOMPARE(EndReceiver(receiver), 0);
}

// The test process itself needs no GUI; only the programs it starts show windows.
QTEST_GUILESS_MAIN(HandOverProgramTest)
#include "handover_program_test.moc"
