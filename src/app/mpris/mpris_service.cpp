/*
 * Implements the MPRIS service on the session bus. Each request from the bus becomes a host
 * command, a volume change, a file to play or an engine seek. Refresh then compares a fresh
 * MprisState with the copy last announced (Told_). It sends PropertiesChanged with only the
 * changed properties. It emits Seeked when the play position strays from where the clock says it
 * should be. Start must succeed before anything is sent, and it sets the baseline that the first
 * Refresh compares against.
 */
#include "app/mpris/mpris_service.h"

#include "app/mpris/mpris_adaptors.h"
#include "engine/lp_midas_player.h"
#include "platform/file_url.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A jump of the position by more than this against the clock counts as a seek.
constexpr qint64 kJumpMicros = 1'000'000;

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// With no current track, only the track id is sent. The length is left out while it is unknown
// (zero or less).
QVariantMap MetadataOf(const MprisState& state) {
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(Text(state.TrackId))));
    if (state.TrackId == kMprisNoTrack)
        return metadata;
    metadata.insert(QStringLiteral("xesam:title"), Text(state.Title));
    metadata.insert(QStringLiteral("xesam:url"), Text(state.Url));
    if (state.LengthMicros > 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong{state.LengthMicros});
    return metadata;
}

// Compares exactly the fields MetadataOf uses, so Metadata is announced only when the map a client
// would read has changed.
bool SameMetadata(const MprisState& a, const MprisState& b) {
    return a.TrackId == b.TrackId && a.Title == b.Title && a.Url == b.Url &&
           a.LengthMicros == b.LengthMicros;
}

} // namespace

MprisService::MprisService(lpMIDASPlayer& player, const TBinaryConfig& config, MprisHost& host,
                           QObject* parent)
    : QObject(parent), Player_(player), Config_(config), Host_(host) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // Started here so Refresh and NotePosition can timestamp positions from the first call.
    Clock_.start();
}

MprisService::~MprisService() {
    if (!Registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kBusName));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

// The object is exported before the name is taken, so a client that sees the name finds the
// object. If the name fails, the object is removed again and nothing stays on the bus.
bool MprisService::Start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAdaptors))
        return false;
    if (!bus.registerService(QString::fromLatin1(kBusName))) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    Registered_ = true;
    // The baseline for the first Refresh, so it announces only what changes after Start.
    Told_ = State();
    NotePosition();
    return true;
}

MprisState MprisService::State() const {
    return ReadMprisState(Player_, Config_);
}

QVariantMap MprisService::Metadata() const {
    return MetadataOf(State());
}

qlonglong MprisService::Position() const {
    return PositionMicros(Player_);
}

void MprisService::Refresh() {
    const MprisState now = State();
    const MprisState was = Told_;
    Told_ = now;

    // Values are built only for what changed: this runs on every tick.
    QVariantMap changed;
    // The value comes from a callable, so a MetadataOf or text conversion is built only for a
    // property that actually differs.
    auto note = [&changed](const char* name, bool differs, auto value) {
        if (differs)
            changed.insert(QString::fromLatin1(name), value());
    };
    note("PlaybackStatus", now.PlaybackStatus != was.PlaybackStatus,
         [&] { return Text(now.PlaybackStatus); });
    note("LoopStatus", now.LoopStatus != was.LoopStatus, [&] { return Text(now.LoopStatus); });
    note("Shuffle", now.Shuffle != was.Shuffle, [&] { return now.Shuffle; });
    note("Volume", now.Volume != was.Volume, [&] { return now.Volume; });
    note("Metadata", !SameMetadata(now, was), [&] { return MetadataOf(now); });
    note("CanGoNext", now.CanGoNext != was.CanGoNext, [&] { return now.CanGoNext; });
    note("CanGoPrevious", now.CanGoPrevious != was.CanGoPrevious,
         [&] { return now.CanGoPrevious; });
    note("CanPlay", now.CanPlay != was.CanPlay, [&] { return now.CanPlay; });
    note("CanPause", now.CanPause != was.CanPause, [&] { return now.CanPause; });
    note("CanSeek", now.CanSeek != was.CanSeek, [&] { return now.CanSeek; });
    if (!changed.isEmpty())
        EmitChanged(kPlayerInterface, changed);

    // The play position moves with the clock; anything else was a jump.
    const qlonglong position = Position();
    const qint64 at = Clock_.nsecsElapsed() / 1000;
    // A jump counts only while the same track kept playing between two refreshes. A stop, a start
    // or a new track resets the position without being a seek.
    const bool sameRun = now.PlaybackStatus == "Playing" && was.PlaybackStatus == "Playing" &&
                         now.TrackId == was.TrackId;
    // The position last noted plus the elapsed time. Example: noted 10,000,000 at 5,000,000;
    // refreshed at 5,100,000 means 10,100,000 is expected, and a reading of 40,000,000 differs by
    // 29.9 s, so Seeked is emitted.
    const qint64 expected = ToldPosition_ + (at - ToldAtMicros_);
    if (sameRun && std::abs(position - expected) > kJumpMicros)
        Q_EMIT Seeked(position);
    ToldPosition_ = position;
    ToldAtMicros_ = at;
}

void MprisService::NotePosition() {
    ToldPosition_ = Position();
    ToldAtMicros_ = Clock_.nsecsElapsed() / 1000;
}

// Sends nothing until Start has registered. The invalidated list is empty because every changed
// value is sent in full.
void MprisService::EmitChanged(const QString& interface, const QVariantMap& changed) {
    if (!Registered_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// Refreshing at once lets the bus see the effect of a request without waiting for the next tick.
void MprisService::Run(int command) {
    Host_.RunCommand(command);
    Refresh();
}

void MprisService::Raise() {
    Run(cmd::ShowApp);
}

void MprisService::Quit() {
    Run(cmd::Quit);
}

// Runs Play only when not playing, so a repeated Play does not restart the title.
void MprisService::Play() {
    if (!Player_.HasState(psPlaying))
        Run(cmd::Play);
}

// The program has no pause: stopping keeps the title and the position slider, so Play goes on
// from the arrangement entry where it stopped.
void MprisService::Pause() {
    if (Player_.HasState(psPlaying))
        Run(cmd::Stop);
}

void MprisService::PlayPause() {
    Run(Player_.HasState(psPlaying) ? cmd::Stop : cmd::Play);
}

void MprisService::Stop() {
    Run(cmd::Stop);
}

void MprisService::Next() {
    Run(cmd::NextTitle);
}

void MprisService::Previous() {
    Run(cmd::PreviousTitle);
}

// Example: position 5,000,000 plus offset -8,000,000 gives -3,000,000, which is clamped to 0. An
// offset that overflows upward saturates and lands past the end, which moves to the next title.
void MprisService::Seek(qlonglong offsetMicros) {
    const MprisState state = State();
    if (!state.CanSeek)
        return;
    // The offset comes from outside and may be anything: the sum saturates, never overflows.
    qlonglong target = 0;
    if (__builtin_add_overflow(Position(), offsetMicros, &target))
        target = offsetMicros > 0 ? std::numeric_limits<qlonglong>::max() : 0;
    target = std::max<qlonglong>(0, target);
    if (target >= state.LengthMicros) {
        Run(cmd::NextTitle); // past the end: the next title, as the interface asks
        return;
    }
    JumpTo(target);
}

// A stale track id, or a position outside 0..length, is ignored, as are requests while seeking is
// not possible.
void MprisService::SetPosition(const QString& trackId, qlonglong positionMicros) {
    const MprisState state = State();
    if (!state.CanSeek || trackId != Text(state.TrackId) || positionMicros < 0 ||
        positionMicros > state.LengthMicros)
        return;
    JumpTo(positionMicros);
}

// A failed engine seek changes nothing and announces nothing.
void MprisService::JumpTo(qlonglong positionMicros) {
    if (!Player_.SeekSeconds(static_cast<double>(positionMicros) / 1e6))
        return;
    // Noting the new position first keeps Refresh from reporting the same jump a second time.
    NotePosition(); // announced here, not as a jump that Refresh found
    Refresh();
    // Reports the position the engine actually reached, which can differ from the one asked for.
    Q_EMIT Seeked(Position());
}

// A URL that does not give a local file path is ignored.
void MprisService::OpenUri(const QString& uri) {
    const QByteArray bytes = uri.toUtf8();
    if (const auto path = LocalPathOfFileUrl(std::string_view(bytes.constData(), bytes.size()))) {
        Host_.PlayFile(*path);
        Refresh();
    }
}

// An unknown status yields no commands; Refresh still runs.
void MprisService::SetLoopStatus(const QString& status) {
    const QByteArray bytes = status.toUtf8();
    for (const int command :
         LoopStatusCommands(Config_, std::string_view(bytes.constData(), bytes.size())))
        Host_.RunCommand(command);
    Refresh();
}

void MprisService::SetShuffle(bool shuffle) {
    for (const int command : ShuffleCommands(Config_, shuffle))
        Host_.RunCommand(command);
    Refresh();
}

void MprisService::SetVolume(double volume) {
    Host_.SetVolume(VolumeFromMpris(volume));
    Refresh();
}
