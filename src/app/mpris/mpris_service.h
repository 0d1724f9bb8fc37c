#pragma once

#include "app/mpris/mpris_state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <string>

class lpMIDASPlayer;
struct TBinaryConfig;

// What the remote control asks of the program's windows, so that everything it does goes the
// way the user's own clicks go and every window stays in step. User-interface thread only.
class MprisHost {
public:
    // Runs a command of the main dialog's command table by id, as a menu item does.
    virtual void RunCommand(int id) = 0;
    // Moves the volume control to `volume` (0..64), as the user's drag does.
    virtual void SetVolume(int volume) = 0;
    // Adds the file at `path` to the playlist (unless it is there) and plays it, as the
    // playlist's "&Play" does; nothing when it is no regular file.
    virtual void PlayFile(const std::string& path) = 0;

protected:
    ~MprisHost() = default;
};

// The player on the session bus as "org.mpris.MediaPlayer2.vorkalin", object
// /org/mpris/MediaPlayer2, with the interfaces org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player (MPRIS 2.2).
//
// Properties are read from the engine and the settings whenever a client asks. Changes, whatever
// caused them, are announced with PropertiesChanged at the next Refresh, which the program runs
// on its 100 ms tick and right after each request from the bus; a jump of the play position
// (a seek, the position slider, the step buttons) is announced with Seeked. Writable: LoopStatus,
// Shuffle and Volume; they run the same menu commands and move the same volume control as the
// user does. Seeking moves to the start of the arrangement entry that holds the asked time.
//
// User-interface thread only; the player, the settings and the host must outlive the service.
class MprisService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.vorkalin";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    MprisService(lpMIDASPlayer& player, const TBinaryConfig& config, MprisHost& host,
                 QObject* parent = nullptr);
    // Leaves the bus.
    ~MprisService() override;

    // Exports the object and takes the bus name. False, with nothing left on the bus, when
    // there is no session bus or the name cannot be had; the program then runs without it.
    bool Start();
    // Announces what changed since the last Refresh (PropertiesChanged, Seeked).
    void Refresh();

    // ---- What the bus interfaces call -------------------------------------------------------
    MprisState State() const;
    QVariantMap Metadata() const;
    qlonglong Position() const;
    void Raise();
    void Quit();
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetMicros);
    void SetPosition(const QString& trackId, qlonglong positionMicros);
    void OpenUri(const QString& uri);
    void SetLoopStatus(const QString& status);
    void SetShuffle(bool shuffle);
    void SetVolume(double volume);

Q_SIGNALS:
    void Seeked(qlonglong positionMicros);

private:
    void Run(int command);
    void JumpTo(qlonglong positionMicros);
    void EmitChanged(const QString& interface, const QVariantMap& changed);
    // Remembers the position announced last, so that the next Refresh sees no jump.
    void NotePosition();

    lpMIDASPlayer& Player_;
    const TBinaryConfig& Config_;
    MprisHost& Host_;
    bool Registered_ = false;
    MprisState Told_; // what the bus was told last
    qlonglong ToldPosition_ = 0;
    qint64 ToldAtMicros_ = 0;
    QElapsedTimer Clock_;
};
