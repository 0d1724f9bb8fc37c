/*
 * Exposes an MprisService on the session bus through two Qt D-Bus adaptors, one for the root
 * interface and one for the Player interface. Each property getter and each slot forwards to the
 * service and keeps no state of its own, so every read reflects the engine and settings at that
 * moment. The service is both the parent and the target of each adaptor, so the adaptors live and
 * die with it. Registering the service object with ExportAdaptors is what makes these interfaces
 * visible on the bus.
 */
#pragma once

#include "app/mpris/mpris_service.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

// The two MPRIS interfaces as Qt D-Bus adaptors of an MprisService: they only forward to it.

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    // The service becomes the adaptor's parent, which both deletes the adaptor with the service
    // and lets Qt export it on the service's object path.
    explicit MprisRootAdaptor(MprisService* service)
        : QDBusAbstractAdaptor(service), Service_(service) {}

    // Quit runs the program's own Quit command, so the answer is fixed.
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // There is no TrackList interface; SetPosition checks its track id against the one current
    // track only.
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("vorKalin"); }
    QString DesktopEntry() const { return QStringLiteral("vorkalin"); }
    // Only file URLs are accepted because OpenUri acts only on URLs that LocalPathOfFileUrl turns
    // into a local path.
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const {
        // The desktop entry's MimeType list: the module types that shared-mime-info knows.
        return {QStringLiteral("audio/x-mod"), QStringLiteral("audio/x-s3m"),
                QStringLiteral("audio/x-xm"),  QStringLiteral("audio/x-it"),
                QStringLiteral("audio/x-stm"), QStringLiteral("audio/x-mo3")};
    }

public Q_SLOTS:
    void Raise() { Service_->Raise(); }
    void Quit() { Service_->Quit(); }

private:
    MprisService* Service_;
};

// Reads go through State() or the service on each call. Writes to LoopStatus, Shuffle and Volume
// run the same commands a user's click would.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service)
        : QDBusAbstractAdaptor(service), Service_(service) {
        // The service decides when a jump happened. Re-emitting its signal here is what sends
        // Seeked out on the Player interface.
        connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
    }

    // Each getter builds a fresh MprisState, so a client reading several properties reads the
    // player once per property.
    QString PlaybackStatus() const { return QString::fromStdString(State().PlaybackStatus); }
    QString LoopStatus() const { return QString::fromStdString(State().LoopStatus); }
    void SetLoopStatus(const QString& status) { Service_->SetLoopStatus(status); }
    double Rate() const { return 1.0; }
    bool Shuffle() const { return State().Shuffle; }
    void SetShuffle(bool shuffle) { Service_->SetShuffle(shuffle); }
    QVariantMap Metadata() const { return Service_->Metadata(); }
    double Volume() const { return State().Volume; }
    void SetVolume(double volume) { Service_->SetVolume(volume); }
    // Read live on each request and never sent in PropertiesChanged. Clients learn of jumps only
    // through Seeked.
    qlonglong Position() const { return Service_->Position(); }
    bool CanGoNext() const { return State().CanGoNext; }
    bool CanGoPrevious() const { return State().CanGoPrevious; }
    bool CanPlay() const { return State().CanPlay; }
    bool CanPause() const { return State().CanPause; }
    bool CanSeek() const { return State().CanSeek; }
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next() { Service_->Next(); }
    void Previous() { Service_->Previous(); }
    void Pause() { Service_->Pause(); }
    void PlayPause() { Service_->PlayPause(); }
    void Stop() { Service_->Stop(); }
    void Play() { Service_->Play(); }
    void Seek(qlonglong offset) { Service_->Seek(offset); }
    // The track id arrives as an object path; the service compares its text with the current
    // track's id.
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        Service_->SetPosition(trackId.path(), position);
    }
    void OpenUri(const QString& uri) { Service_->OpenUri(uri); }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MprisState State() const { return Service_->State(); }

    MprisService* Service_;
};
