// The desktop's remote control: how the player and the settings look to it, how its requests map
// onto the program's own commands, and what the bus service announces whatever caused a change.
// The bus tests run on a session bus of their own (CTest starts the program under
// dbus-run-session) and skip without one.

#include "app/mpris/mpris_service.h"
#include "app/mpris/mpris_state.h"
#include "support/file_url_cases.h"
#include "ui/main_dialog_rig.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSet>
#include <QtTest>

#include <limits>
#include <vector>

namespace {

constexpr double kSongSeconds = 48.0; // 24 entries of 2 s each

// A module of 24 arrangement entries and a known length at each path.
void AddTimedTitles(MainDialogRig& rig, int count) {
    rig.AddTitles(count);
    for (int i = 0; i < count; ++i) {
        RecordingSoundLibrary::Module module;
        module.title = "Tune " + std::to_string(i);
        module.songLength = 24;
        module.songSeconds = kSongSeconds;
        rig.Sound.SetModule("/mods/" + std::to_string(i) + ".mod", module);
    }
}

// The remote control's way into the rig's main dialog; files asked to play are only noted.
class RigHost final : public MprisHost {
public:
    explicit RigHost(MainDialogRig& rig) : Rig(rig) {}
    void RunCommand(int id) override { Rig.Dialog->Command(id); }
    void SetVolume(int volume) override { Rig.Dialog->SetVolume(volume); }
    void PlayFile(const std::string& path) override { Played.push_back(path); }

    MainDialogRig& Rig;
    std::vector<std::string> Played;
};

} // namespace

// What a second connection to the bus hears from the player: PropertiesChanged and Seeked.
class BusListener : public QObject {
    Q_OBJECT

public:
    explicit BusListener(QDBusConnection connection) : Connection(connection) {
        Connection.connect(QString(), QString::fromLatin1(MprisService::kObjectPath),
                           QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this, SLOT(Received(QDBusMessage)));
        Connection.connect(QString(), QString::fromLatin1(MprisService::kObjectPath),
                           QStringLiteral("org.mpris.MediaPlayer2.Player"),
                           QStringLiteral("Seeked"), this, SLOT(Received(QDBusMessage)));
    }

    // The properties announced so far, each with the value it was announced with last.
    QVariantMap Changed;
    QList<qlonglong> Seeks;

public Q_SLOTS:
    void Received(const QDBusMessage& message) {
        if (message.member() == QLatin1String("Seeked")) {
            Seeks << message.arguments().value(0).toLongLong();
            return;
        }
        const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().value(1));
        for (auto it = changed.begin(); it != changed.end(); ++it)
            Changed.insert(it.key(), it.value());
    }

private:
    QDBusConnection Connection;
};

class MprisTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loopStatusFollowsTheRepeatFields_data();
    void loopStatusFollowsTheRepeatFields();
    void shuffleRunsTheOrderCommands_data();
    void shuffleRunsTheOrderCommands();
    void volumeBothWays_data();
    void volumeBothWays();
    void openUriReadsFileUrlsByTheSharedRule();
    void trackIdsAreValidStableAndDistinct();
    void metadataAndAbilitiesFollowTheTitle();

    void announcesChangesWhateverCausedThem();
    void announcesJumpsAsSeeked();
    void seeksToTheEntryThatHoldsTheTime();
    void aSecondServiceGetsNoName();
};

// Set from outside, the loop status runs the menus' Repeat commands; read back, it is the asked
// status, and the dialog's toggles show it.
void MprisTest::loopStatusFollowsTheRepeatFields_data() {
    QTest::addColumn<bool>("repeatOne");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("repeatAfter");
    QTest::newRow("none -> track") << false << false << "Track"
                                   << "Track" << false;
    QTest::newRow("playlist -> track") << false << true << "Track"
                                       << "Track" << true;
    QTest::newRow("track -> playlist") << true << false << "Playlist"
                                       << "Playlist" << true;
    QTest::newRow("track+repeat -> none") << true << true << "None"
                                          << "None" << false;
    QTest::newRow("playlist -> none") << false << true << "None"
                                      << "None" << false;
    QTest::newRow("none -> playlist") << false << false << "Playlist"
                                      << "Playlist" << true;
    QTest::newRow("same status") << false << true << "Playlist"
                                 << "Playlist" << true;
    QTest::newRow("unknown status") << true << false << "Forever"
                                    << "Track" << false;
}

void MprisTest::loopStatusFollowsTheRepeatFields() {
    QFETCH(bool, repeatOne);
    QFETCH(bool, repeat);
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    QFETCH(bool, repeatAfter);
    MainDialogRig rig;
    rig.Config.RepeatOne = repeatOne ? 1 : 0;
    rig.Config.Repeat = repeat ? 1 : 0;
    rig.Create();

    for (const int command : LoopStatusCommands(rig.Config, asked.toStdString()))
        rig.Dialog->Command(command);

    QCOMPARE(QString::fromStdString(ReadMprisState(rig.Player, rig.Config).LoopStatus), shown);
    QCOMPARE(rig.Config.Repeat != 0, repeatAfter);
    QCOMPARE(rig.Checked(cmd::RepeatOne), shown == "Track");
    QCOMPARE(rig.Checked(cmd::Repeat), repeatAfter);
}

// Shuffle on is the Shuffle order; shuffle off goes to Forward, never to no order at all.
void MprisTest::shuffleRunsTheOrderCommands_data() {
    QTest::addColumn<int>("order"); // 0 shuffle, 1 forward, 2 backward
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("orderAfter");
    QTest::newRow("forward, on") << 1 << true << 0;
    QTest::newRow("backward, on") << 2 << true << 0;
    QTest::newRow("shuffle, off") << 0 << false << 1;
    QTest::newRow("backward, off") << 2 << false << 2;
    QTest::newRow("shuffle, on") << 0 << true << 0;
}

void MprisTest::shuffleRunsTheOrderCommands() {
    QFETCH(int, order);
    QFETCH(bool, asked);
    QFETCH(int, orderAfter);
    MainDialogRig rig;
    rig.Config.Shuffle = order == 0;
    rig.Config.Forward = order == 1;
    rig.Config.Backward = order == 2;
    rig.Create();

    for (const int command : ShuffleCommands(rig.Config, asked))
        rig.Dialog->Command(command);

    QCOMPARE(ReadMprisState(rig.Player, rig.Config).Shuffle, orderAfter == 0);
    QCOMPARE(+rig.Config.Shuffle, orderAfter == 0 ? 1 : 0);
    QCOMPARE(+rig.Config.Forward, orderAfter == 1 ? 1 : 0);
    QCOMPARE(+rig.Config.Backward, orderAfter == 2 ? 1 : 0);
    QCOMPARE(rig.Player.GetAutoDirection(), orderAfter == 0   ? adRandom
                                            : orderAfter == 1 ? adNext
                                                              : adPrevious);
}

void MprisTest::volumeBothWays_data() {
    QTest::addColumn<double>("remote");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("readBack");
    QTest::newRow("silent") << 0.0 << 0 << 0.0;
    QTest::newRow("quarter") << 0.25 << 16 << 0.25;
    QTest::newRow("rounded") << 0.3 << 19 << 19 / 64.0;
    QTest::newRow("full") << 1.0 << 64 << 1.0;
    QTest::newRow("above full") << 1.7 << 64 << 1.0;
    QTest::newRow("below silent") << -0.5 << 0 << 0.0;
    QTest::newRow("not a number") << qQNaN() << 0 << 0.0;
}

// The remote's volume moves the window's volume control, which sets the settings and the engine.
void MprisTest::volumeBothWays() {
    QFETCH(double, remote);
    QFETCH(int, volume);
    QFETCH(double, readBack);
    MainDialogRig rig;
    rig.Config.Volume = 40;
    rig.Create();

    rig.Dialog->SetVolume(VolumeFromMpris(remote));

    QCOMPARE(+rig.Config.Volume, volume);
    QCOMPARE(rig.Slider(cmd::VolumeSlider)->value(), 64 - volume);
    QCOMPARE(ReadMprisState(rig.Player, rig.Config).Volume, readBack);
}

// Each URL of the table asks to play the file it names, or nothing when it names no file of
// this machine.
void MprisTest::openUriReadsFileUrlsByTheSharedRule() {
    MainDialogRig rig;
    rig.Create();
    RigHost host(rig);
    MprisService service(rig.Player, rig.Config, host);
    QStringList wrong; // the cases read otherwise
    for (const std::string folder : {"/mods", "/my mods/k\xC3\xA4se"}) {
        for (const FileUrlCase& c : FileUrlCases()) {
            host.Played.clear();
            service.OpenUri(QString::fromStdString(LocalUrlOf(c.url, folder)));
            const std::vector<std::string> expected =
                c.file != nullptr ? std::vector<std::string>{folder + "/" + c.file}
                                  : std::vector<std::string>{};
            if (host.Played != expected)
                wrong << QString::fromLatin1(c.label) + " in " + QString::fromStdString(folder);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// Clients keep the track id to name the title in SetPosition: it must be a valid object path,
// the same for the same file, and differ between the files of a playlist.
void MprisTest::trackIdsAreValidStableAndDistinct() {
    QSet<QString> ids;
    for (int i = 0; i < 2000; ++i) {
        const std::string path = "/mods/" + std::to_string(i) + (i % 2 ? ".xm" : ".mod");
        const QString id = QString::fromStdString(TrackIdOf(path));
        QCOMPARE(QDBusObjectPath(id).path(), id); // an invalid path would come back empty
        QCOMPARE(QString::fromStdString(TrackIdOf(path)), id);
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 2000);
    QVERIFY(TrackIdOf("/a/b.mod") != TrackIdOf("/a/b.MOD"));
    // The same in every run and build: the hash is FNV-1a's, whose published test values these
    // are (a hash of the standard library would differ between its versions).
    const std::string prefix = "/org/vorkalin/vorkalin/track/t";
    QCOMPARE(TrackIdOf(""), prefix + "cbf29ce484222325");
    QCOMPARE(TrackIdOf("a"), prefix + "af63dc4c8601ec8c");
    QCOMPARE(TrackIdOf("foobar"), prefix + "85944171f73967e8");
}

void MprisTest::metadataAndAbilitiesFollowTheTitle() {
    MainDialogRig rig;
    rig.Create();
    MprisState state = ReadMprisState(rig.Player, rig.Config);
    QCOMPARE(state.TrackId, std::string(kMprisNoTrack));
    QVERIFY(!state.CanPlay && !state.CanPause && !state.CanSeek && !state.CanGoNext);

    AddTimedTitles(rig, 2);
    RecordingSoundLibrary::Module untitled;
    untitled.title = "";
    rig.Sound.SetModule("/mods/no title.mod", untitled);
    rig.Player.AddEntry("/mods/no title.mod", std::string(NoTrackInfoName));

    state = ReadMprisState(rig.Player, rig.Config);
    QVERIFY(state.CanGoNext && state.CanGoPrevious);
    QVERIFY(!state.CanPlay); // no title is current yet: Play has nothing to play

    rig.Player.PlayAt(1);
    rig.Sound.SetPlaySeconds(rig.Sound.LastPlayHandle(), 12.5);
    rig.Tick();
    state = ReadMprisState(rig.Player, rig.Config);
    QCOMPARE(state.PlaybackStatus, std::string("Playing"));
    QCOMPARE(state.TrackId, TrackIdOf("/mods/1.mod"));
    QCOMPARE(state.Title, std::string("Tune 1"));
    QCOMPARE(state.Url, std::string("file:///mods/1.mod"));
    QCOMPARE(state.LengthMicros, 48'000'000);
    QCOMPARE(PositionMicros(rig.Player), 12'500'000);
    QVERIFY(state.CanPlay && state.CanPause && state.CanSeek);

    rig.Dialog->Command(cmd::Stop);
    state = ReadMprisState(rig.Player, rig.Config);
    QCOMPARE(state.PlaybackStatus, std::string("Stopped"));
    QCOMPARE(PositionMicros(rig.Player), 0);
    QCOMPARE(state.LengthMicros, 48'000'000); // still known
    QVERIFY(state.CanPlay && !state.CanSeek);

    // A title without a name shows its file name; its length is unknown until it has played.
    rig.Player.PlayAt(2);
    state = ReadMprisState(rig.Player, rig.Config);
    QCOMPARE(state.Title, std::string("no title.mod"));
    QCOMPARE(state.Url, std::string("file:///mods/no%20title.mod"));
    QCOMPARE(state.LengthMicros, -1);
    QVERIFY(!state.CanSeek);
}

// ---- On the bus ------------------------------------------------------------------------------

namespace {

struct BusRig {
    BusRig() : Host(Rig) {}
    MainDialogRig Rig;
    RigHost Host;
    std::unique_ptr<MprisService> Service;
    std::unique_ptr<BusListener> Listener;

    bool Start() {
        Rig.Create();
        Service = std::make_unique<MprisService>(Rig.Player, Rig.Config, Host);
        if (!Service->Start())
            return false;
        QObject::connect(Rig.Dialog.get(), &TMainDialog::Ticked, Service.get(),
                         &MprisService::Refresh);
        Listener = std::make_unique<BusListener>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")));
        return true;
    }
};

bool HaveSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

// Whatever changes the player (a window's button, a menu, the song's end), the next tick tells
// the bus.
void MprisTest::announcesChangesWhateverCausedThem() {
    if (!HaveSessionBus())
        QSKIP("no session bus");
    BusRig bus;
    AddTimedTitles(bus.Rig, 3);
    QVERIFY(bus.Start());
    BusListener& heard = *bus.Listener;

    bus.Rig.Dialog->Command(cmd::NextTitle); // the window's ">>"
    bus.Rig.Tick();
    QTRY_COMPARE(heard.Changed.value("PlaybackStatus").toString(), QString("Playing"));
    QTRY_VERIFY(heard.Changed.contains("Metadata"));
    QCOMPARE(heard.Changed.value("CanSeek").toBool(), true);

    bus.Rig.Button(cmd::Stop)->click();
    bus.Rig.Tick();
    QTRY_COMPARE(heard.Changed.value("PlaybackStatus").toString(), QString("Stopped"));

    bus.Rig.Dialog->Command(cmd::MenuShuffle); // the tray menu's "Shuffle"
    bus.Rig.Dialog->Command(cmd::MenuRepeatOne);
    bus.Rig.Slider(cmd::VolumeSlider)->setValue(48); // volume 16
    bus.Rig.Tick();
    QTRY_COMPARE(heard.Changed.value("Shuffle").toBool(), true);
    QTRY_COMPARE(heard.Changed.value("LoopStatus").toString(), QString("Track"));
    QTRY_COMPARE(heard.Changed.value("Volume").toDouble(), 0.25);

    // The song ends and the player moves on by itself.
    bus.Rig.Dialog->Command(cmd::MenuForward);
    bus.Rig.Dialog->Command(cmd::MenuRepeatOne);
    bus.Rig.Dialog->Command(cmd::Play);
    bus.Rig.Tick();
    heard.Changed.clear();
    bus.Rig.SetPlayStatus(23, 1);
    bus.Rig.Tick();
    QTRY_VERIFY(heard.Changed.contains("Metadata"));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(heard.Changed.value("Metadata"));
    QCOMPARE(metadata.value("xesam:title").toString(), QString("Tune 1"));
    QCOMPARE(metadata.value("xesam:url").toString(), QString("file:///mods/1.mod"));

    // Nothing changed: nothing is said.
    heard.Changed.clear();
    for (int i = 0; i < 3; ++i)
        bus.Rig.Tick();
    QTest::qWait(100);
    QVERIFY2(heard.Changed.isEmpty(), qPrintable(heard.Changed.keys().join(' ')));
}

// A jump of the position (slider, step buttons) is a Seeked; playing on is not.
void MprisTest::announcesJumpsAsSeeked() {
    if (!HaveSessionBus())
        QSKIP("no session bus");
    BusRig bus;
    AddTimedTitles(bus.Rig, 1);
    QVERIFY(bus.Start());
    bus.Rig.Player.PlayAt(0);
    const MIDASmodulePlayHandle play = bus.Rig.Sound.LastPlayHandle();
    bus.Rig.Sound.SetPlaySeconds(play, 4.0);
    bus.Rig.Tick();
    bus.Rig.Sound.SetPlaySeconds(play, 4.1);
    bus.Rig.Tick();
    bus.Rig.Sound.SetPlaySeconds(play, 30.0);
    bus.Rig.Tick();
    QTRY_COMPARE(bus.Listener->Seeks, QList<qlonglong>{30'000'000});
    bus.Rig.Sound.SetPlaySeconds(play, 30.1);
    bus.Rig.Tick();
    QTest::qWait(100);
    QCOMPARE(bus.Listener->Seeks.size(), 1);
}

// Seek and SetPosition go to the start of the arrangement entry that holds the time; past the
// end, Seek moves to the next title.
void MprisTest::seeksToTheEntryThatHoldsTheTime() {
    if (!HaveSessionBus())
        QSKIP("no session bus");
    BusRig bus;
    AddTimedTitles(bus.Rig, 2);
    QVERIFY(bus.Start());
    MprisService& service = *bus.Service;

    service.Seek(5'000'000); // nothing plays: no seek
    QCOMPARE(bus.Rig.CallsOf("SeekToEntryAt").size(), 0);

    bus.Rig.Player.PlayAt(0);
    const MIDASmodulePlayHandle play = bus.Rig.Sound.LastPlayHandle();
    bus.Rig.Sound.SetPlaySeconds(play, 10.0);
    bus.Rig.Tick();
    service.Seek(15'300'000); // to 25.3 s: entry 12 begins at 24 s
    QCOMPARE(bus.Rig.CallsOf("SeekToEntryAt"),
             QStringList{QString("SeekToEntryAt(%1,25300)").arg(play)});
    QCOMPARE(bus.Rig.Player.GetPosition(), 12);
    QTRY_COMPARE(bus.Listener->Seeks, QList<qlonglong>{24'000'000});

    const QString track = QString::fromStdString(TrackIdOf("/mods/0.mod"));
    service.SetPosition(QString::fromStdString(TrackIdOf("/mods/1.mod")), 1'000'000);
    service.SetPosition(track, 60'000'000); // past the song
    QCOMPARE(bus.Rig.CallsOf("SeekToEntryAt").size(), 1);
    service.SetPosition(track, 3'000'000);
    QCOMPARE(bus.Rig.Player.GetPosition(), 1);

    service.Seek(kSongSeconds * 1e6); // past the end
    QCOMPARE(bus.Rig.Player.GetCurrentPath(), std::string("/mods/1.mod"));

    // Offsets from outside at the ends of their range: no overflow, past the end all the same.
    bus.Rig.Sound.SetPlaySeconds(bus.Rig.Sound.LastPlayHandle(), 5.0);
    bus.Rig.Tick();
    service.Seek(std::numeric_limits<qlonglong>::min());
    QCOMPARE(bus.Rig.Player.GetPosition(), 0);
    bus.Rig.Sound.SetPlaySeconds(bus.Rig.Sound.LastPlayHandle(), 5.0);
    bus.Rig.Tick();
    service.Seek(std::numeric_limits<qlonglong>::max());
    QCOMPARE(bus.Rig.Player.GetCurrentPath(), std::string("/mods/0.mod"));
}

// One name on the bus: a second service does not get it, and the first stays reachable.
void MprisTest::aSecondServiceGetsNoName() {
    if (!HaveSessionBus())
        QSKIP("no session bus");
    BusRig bus;
    QVERIFY(bus.Start());
    {
        MprisService second(bus.Rig.Player, bus.Rig.Config, bus.Host);
        QVERIFY(!second.Start());
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(MprisService::kBusName)));
    }
    // The second one, gone, took nothing of the first one's with it.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(MprisService::kBusName)));
    QCOMPARE(QDBusConnection::sessionBus().objectRegisteredAt(
                 QString::fromLatin1(MprisService::kObjectPath)),
             bus.Service.get());
}

QTEST_MAIN(MprisTest)
#include "mpris_test.moc"
