// The real program under a tray host that speaks StatusNotifierItem over D-Bus (KDE Plasma,
// GNOME's AppIndicator extension, Xfce's panel, waybar), played by a small stand-in host on the
// test's own session bus: the host accepts the program's item, reads its menu through dbusmenu
// as such hosts draw it, and clicks "&Show App" and "&Repeat" there.
//
// Run inside dbus-run-session and xvfb-run (see CMakeLists.txt); starts openbox itself.

#include "support/desktop_waits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Bounds starting and stopping openbox and the program; the waits inside WaitFor use the limit set
// by desktop_waits.h.
constexpr int kWaitMs = kDesktopWaitMs;
// The bus name the program looks for to find a tray host; this process claims it in initTestCase.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// The interface of the exported menu, whose GetLayout and Event methods the host calls.
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// One entry of an exported menu as dbusmenu lays it out.
struct MenuItem {
    // The dbusmenu id, which Event needs in order to say which entry was clicked.
    int id = 0;
    QVariantMap properties;
    // Only the entry's own submenu; Find searches this level and no deeper.
    QList<MenuItem> children;

    // The label without its mnemonic mark ("_Show App" -> "Show App").
    QString Label() const {
        // Every underscore is removed, not only the first.
        return properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_'));
    }
    // Returns the first direct child with this label, or null. The pointer points into children,
    // so it is valid only while this MenuItem is neither changed nor assigned anew.
    const MenuItem* Find(const QString& label) const {
        for (const MenuItem& child : children) {
            if (child.Label() == label)
                return &child;
        }
        return nullptr;
    }
};

// Reads one layout node, a structure of id, property map and an array of children. Each child
// arrives wrapped in a variant and is read by the same function recursively.
MenuItem ParseItem(const QDBusArgument& argument) {
    MenuItem item;
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.push_back(ParseItem(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return item;
}

// Calls `message` while the event loop runs: the program asks the host's watcher (this process)
// questions of its own while it answers, so a blocking call would wait for itself.
QDBusMessage Call(const QDBusMessage& message) {
    // Sends asynchronously and polls for the reply, so the event loop keeps serving the watcher
    // this process exports.
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message);
    WaitFor([&] { return call.isFinished(); });
    return call.reply();
}

} // namespace

// The host's watcher: accepts items and says that a host is there, which is what Qt asks before
// it exports its tray icon as a StatusNotifierItem.
class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

public:
    // Always true, so the program's tray finds a host present.
    bool IsHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    // The bus names of registered items in registration order. The test takes the first as the
    // program's item.
    QStringList Items() const { return Items_; }

public Q_SLOTS:
    // A repeated registration is appended again, and each one emits the signal.
    void RegisterStatusNotifierItem(const QString& service) {
        Items_.push_back(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    // Hosts that register are accepted and ignored.
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);

private:
    // Filled only by RegisterStatusNotifierItem.
    QStringList Items_;
};

class TrayHostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void TheExportedMenuShowsTheFrameAndTogglesRepeat();

private:
    // A path inside the temporary root, which holds the program's home and runtime folders.
    QString Folder(const QString& name) const { return Root_.path() + QLatin1Char('/') + name; }
    // The main frame's window while it is shown, else empty.
    QString ShownFrame() const;
    MenuItem Layout() const;
    void Click(int id) const;
    QString LoopStatus() const;

    // Removed when the test object is destroyed, together with everything the program wrote under
    // home.
    QTemporaryDir Root_;
    QProcess WindowManager_;
    QProcess Program_;
    // Exported on the bus by initTestCase; as a member it stays alive while registered.
    StandInWatcher Watcher_;
    // Set once the first item registers, and used by Layout and Click as the destination.
    QString Item_; // the program's item's bus name
};

void TrayHostTest::initTestCase() {
    // Without its own display and session bus the run would touch the user's desktop and tray, so
    // the whole test is skipped.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        QSKIP("needs an X display and a session bus of its own: run through CTest");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // ExportAllContents makes the slots, signal and properties of Watcher_ visible. The object is
    // registered before the name, so it is there as soon as the name can be found.
    QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &Watcher_,
                               QDBusConnection::ExportAllContents));
    QVERIFY(bus.registerService(kWatcher));
    // A window manager is running for the frame; --sm-disable keeps it from joining a session
    // manager.
    WindowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(WindowManager_.waitForStarted(kWaitMs));
}

void TrayHostTest::cleanupTestCase() {
    // Kills the program if the test failed before its own terminate.
    if (Program_.state() != QProcess::NotRunning) {
        Program_.kill();
        Program_.waitForFinished(kWaitMs);
    }
    // Openbox is asked to quit first and killed only if it does not exit in time.
    WindowManager_.terminate();
    if (!WindowManager_.waitForFinished(kWaitMs))
        WindowManager_.kill();
}

// Lists the program's visible windows that have a non-empty name and returns the first id whose
// title starts with "vorKalin".
QString TrayHostTest::ShownFrame() const {
    const QString found =
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(Program_.processId()), QStringLiteral("--name"), QStringLiteral(".")});
    for (const QString& window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                .startsWith(QLatin1String("vorKalin")))
            return window;
    }
    return {};
}

MenuItem TrayHostTest::Layout() const {
    // Asks the item for its Menu property, an object path wrapped in a variant.
    QDBusMessage item = QDBusMessage::createMethodCall(
        Item_, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    item << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menuPath = Call(item);
    // On an error reply an empty item is returned, which has no children, so callers polling with
    // Find simply try again.
    if (menuPath.type() != QDBusMessage::ReplyMessage) {
        qWarning("Menu property: %s", qPrintable(menuPath.errorMessage()));
        return {};
    }
    const QString path = menuPath.arguments()
                             .value(0)
                             .value<QDBusVariant>()
                             .variant()
                             .value<QDBusObjectPath>()
                             .path();
    QDBusMessage get =
        QDBusMessage::createMethodCall(Item_, path, kMenuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for the whole tree, and an empty list asks for every
    // property.
    get << 0 << -1 << QStringList();
    const QDBusMessage layout = Call(get);
    // The reply carries a revision first and the layout second, hence at(1).
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2) {
        qWarning("GetLayout of %s: %s", qPrintable(path), qPrintable(layout.errorMessage()));
        return {};
    }
    return ParseItem(layout.arguments().at(1).value<QDBusArgument>());
}

void TrayHostTest::Click(int id) const {
    // The menu path is looked up again for each click instead of being stored.
    QDBusMessage item = QDBusMessage::createMethodCall(
        Item_, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    item << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QString path = Call(item)
                             .arguments()
                             .value(0)
                             .value<QDBusVariant>()
                             .variant()
                             .value<QDBusObjectPath>()
                             .path();
    QDBusMessage event =
        QDBusMessage::createMethodCall(Item_, path, kMenuInterface, QStringLiteral("Event"));
    // Event takes the id, the event kind, a data variant (0 here) and a timestamp (0 here).
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    Call(event);
}

QString TrayHostTest::LoopStatus() const {
    // LoopStatus is read through the program's MPRIS service.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.vorkalin"),
        QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("LoopStatus");
    // While the service is not there the reply has no arguments, so this answers an empty string;
    // the test waits on that.
    return Call(get).arguments().value(0).value<QDBusVariant>().variant().toString();
}

void TrayHostTest::TheExportedMenuShowsTheFrameAndTogglesRepeat() {
    for (const char* name : {"home", "runtime"})
        QVERIFY(QDir().mkpath(Folder(QString::fromLatin1(name))));
    // Restricted to the owner alone, the mode XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(Folder(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home and config folders inside the temporary root keep the program's settings away from the
    // user's.
    environment.insert(QStringLiteral("HOME"), Folder(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Folder(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder(QStringLiteral("runtime")));
    // The xcb platform with WAYLAND_DISPLAY removed makes the program use the X display the test
    // runs under.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The dummy SDL driver lets playback run without a sound device.
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Program_.setProcessEnvironment(environment);
    Program_.setWorkingDirectory(Folder(QStringLiteral("home")));
    // The program's output goes straight to the test's log.
    Program_.setProcessChannelMode(QProcess::ForwardedChannels);
    Program_.start(QStringLiteral(VORKALIN_PROGRAM), {});
    QVERIFY(Program_.waitForStarted(kWaitMs));

    QVERIFY2(WaitFor([&] {
                 // The first registered item is taken as the program's.
                 Item_ = Watcher_.Items().value(0);
                 return !Item_.isEmpty();
             }),
             "the program's tray icon was never offered to the host");
    // The frame must be shown before its hiding and showing can be tested.
    QVERIFY(WaitFor([&] { return !ShownFrame().isEmpty(); }));
    MenuItem menu;
    // The menu may be exported after the item registers, so the layout is fetched until "Show App"
    // appears in it.
    QVERIFY2(WaitFor([&] {
                 menu = Layout();
                 return menu.Find(QStringLiteral("Show App")) != nullptr;
             }),
             "the item exports no menu with \"&Show App\"");
    QStringList labels;
    for (const MenuItem& child : menu.children)
        labels.push_back(child.Label());
    // Only non-empty labels are compared, which drops separators, so the list checks the entries'
    // order alone.
    QCOMPARE(labels.filter(QRegularExpression(QStringLiteral("."))),
             QStringList({QStringLiteral("Show App"), QStringLiteral("Next Title"),
                          QStringLiteral("Previous Title"), QStringLiteral("Auto"),
                          QStringLiteral("Repeat"), QStringLiteral("Repeat 1"),
                          QStringLiteral("Shuffle"), QStringLiteral("Forward"),
                          QStringLiteral("Backward"), QStringLiteral("Preferences..."),
                          QStringLiteral("Info..."), QStringLiteral("Quit")}));

    // "&Repeat": the mode changes in the program and its check mark in the exported menu.
    const MenuItem* repeat = menu.Find(QStringLiteral("Repeat"));
    // Repeat must be exported as a check item for a host to draw its mark.
    QCOMPARE(repeat->properties.value(QStringLiteral("toggle-type")).toString(),
             QStringLiteral("checkmark"));
    // The check state before the click, compared after it (0 is unchecked).
    const int before = repeat->properties.value(QStringLiteral("toggle-state")).toInt();
    // The MPRIS service may appear after the menu, so its LoopStatus is awaited before the value
    // is read.
    QVERIFY(WaitFor([&] { return !LoopStatus().isEmpty(); }));
    const QString loopBefore = LoopStatus();
    Click(repeat->id);
    // A fresh layout is fetched until the check state of Repeat differs from the one before.
    QVERIFY2(WaitFor([&] {
                 const MenuItem now = Layout();
                 const MenuItem* item = now.Find(QStringLiteral("Repeat"));
                 return item != nullptr &&
                        item->properties.value(QStringLiteral("toggle-state")).toInt() != before;
             }),
             "the exported check mark of \"&Repeat\" did not follow");
    QVERIFY(WaitFor([&] { return LoopStatus() != loopBefore; }));
    // Turning Repeat on (before == 0) must give "Playlist", and turning it off must give "None".
    QCOMPARE(LoopStatus(), before == 0 ? QStringLiteral("Playlist") : QStringLiteral("None"));

    // "&Show App" brings back the frame hidden in the tray.
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), ShownFrame()});
    // Minimizing the frame should hide it into the tray, leaving no visible window.
    QVERIFY2(WaitFor([&] { return ShownFrame().isEmpty(); }), "the frame did not go to the tray");
    MenuItem now;
    // A fresh layout is fetched, and the click uses the id from that layout, not from the earlier
    // one.
    QVERIFY2(WaitFor([&] {
                 now = Layout();
                 return now.Find(QStringLiteral("Show App")) != nullptr;
             }),
             qPrintable(QStringLiteral("the menu has %1 entries").arg(now.children.size())));
    // Clicking "Show App" must bring the frame back into view.
    Click(now.Find(QStringLiteral("Show App"))->id);
    QVERIFY2(WaitFor([&] { return !ShownFrame().isEmpty(); }),
             "\"&Show App\" did not show the frame");

    // A plain terminate request must end the program with exit code 0.
    Program_.terminate();
    QVERIFY(Program_.waitForFinished(kWaitMs));
    QCOMPARE(Program_.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TrayHostTest)
#include "tray_host_test.moc"
