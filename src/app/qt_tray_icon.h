#pragma once

#include "ui/tray_icon.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

#include <array>
#include <memory>
#include <optional>

// The tray icon on the desktop's notification area, through QSystemTrayIcon.
//
// The three images are the program's "ICO_PLAY", "ICO_SMALL" and "ICO_NOTHING". A double-click
// calls OnDoubleClick and a right click OnContextMenu with the cursor's position. Tray hosts
// that speak the StatusNotifierItem protocol over D-Bus never report a double-click; there the
// activation click stands for it. (Rule used: the activation click stands for a double-click
// unless the program runs on X11 without a StatusNotifierWatcher on the session bus, that is,
// with an XEmbed tray, which reports both clicks of a double-click.) The icon stays hidden until
// TrayAddIcon. User-interface thread only; needs a QApplication.
//
// The icon's menu (SetMenu) is handed to Qt: on D-Bus hosts Qt exports it (dbusmenu) and the host
// draws it, with the check marks and enabled states the actions have at that moment; on an XEmbed
// tray Qt pops it up at the right click. OnContextMenu is then not called, so the menu never
// shows twice.
//
// The QSystemTrayIcon itself is made at the first TrayAddIcon (or Icon()): making it connects to
// the session bus and asks for a tray host, which costs several milliseconds that a start with
// the icon hidden need not pay. Tip, image and menu given before are kept and handed over then.
class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT

public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    ~QtTrayIcon() override;

    bool TrayAddIcon(Image image, const QString& tip) override;
    void TrayDeleteIcon() override;
    void TraySetTip(const QString& tip) override;
    void TraySetIcon(Image image) override;
    bool IsAvailable() const override;

    // The menu of the icon; it must outlive the icon or be taken back with SetMenu(nullptr).
    void SetMenu(QMenu* menu);

    // The icon as Qt shows it (for tests: its tip, its image, its activation signal); makes it
    // when it is not made yet.
    QSystemTrayIcon& Icon();
    // The image last given (Small until the first TrayAddIcon or TraySetIcon).
    Image CurrentImage() const { return Image_; }

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    bool ActivationStandsForDoubleClick();
    const QIcon& ImageIcon(Image image);

    std::unique_ptr<QSystemTrayIcon> Icon_; // none before the first TrayAddIcon or Icon()
    QString Tip_;
    QMenu* Menu_ = nullptr;
    std::array<QIcon, 3> Images_;
    Image Image_ = Image::Small;
    std::optional<bool> ActivationIsDoubleClick_;
};
