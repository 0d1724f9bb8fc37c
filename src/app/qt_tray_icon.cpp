#include "app/qt_tray_icon.h"

#include "resources/icons.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

namespace {

const char* ImageName(TrayIcon::Image image) {
    switch (image) {
    case TrayIcon::Image::Play:
        return "ICO_PLAY";
    case TrayIcon::Image::Small:
        return "ICO_SMALL";
    case TrayIcon::Image::Nothing:
        return "ICO_NOTHING";
    }
    return "ICO_SMALL";
}

} // namespace

QtTrayIcon::QtTrayIcon(QObject* parent) : QObject(parent) {}

QtTrayIcon::~QtTrayIcon() = default;

QSystemTrayIcon& QtTrayIcon::Icon() {
    if (!Icon_) {
        Icon_ = std::make_unique<QSystemTrayIcon>();
        connect(Icon_.get(), &QSystemTrayIcon::activated, this, &QtTrayIcon::OnActivated);
        Icon_->setToolTip(Tip_);
        Icon_->setIcon(ImageIcon(Image_));
        Icon_->setContextMenu(Menu_);
    }
    return *Icon_;
}

bool QtTrayIcon::TrayAddIcon(Image image, const QString& tip) {
    TraySetIcon(image);
    TraySetTip(tip);
    // Shown even without a tray: Qt adds the icon once a tray appears.
    Icon().show();
    return IsAvailable();
}

void QtTrayIcon::TrayDeleteIcon() {
    if (Icon_)
        Icon_->hide();
}

// An unchanged tip or image is not passed on: on D-Bus hosts every change is a bus message, and
// the tick writes the tip again and again while nothing is loaded.
void QtTrayIcon::TraySetTip(const QString& tip) {
    const QString cut = CutTip(tip);
    if (cut == Tip_)
        return;
    Tip_ = cut;
    if (Icon_)
        Icon_->setToolTip(cut);
}

void QtTrayIcon::TraySetIcon(Image image) {
    if (image == Image_ && Icon_ && !Icon_->icon().isNull())
        return;
    Image_ = image;
    if (Icon_)
        Icon_->setIcon(ImageIcon(image));
}

void QtTrayIcon::SetMenu(QMenu* menu) {
    Menu_ = menu;
    if (Icon_)
        Icon_->setContextMenu(menu);
}

bool QtTrayIcon::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        if (OnDoubleClick)
            OnDoubleClick();
        break;
    case QSystemTrayIcon::Trigger:
        if (ActivationStandsForDoubleClick() && OnDoubleClick)
            OnDoubleClick();
        break;
    case QSystemTrayIcon::Context:
        // Qt or the host shows the icon's own menu.
        if (OnContextMenu && Menu_ == nullptr)
            OnContextMenu(QCursor::pos());
        break;
    default:
        break;
    }
}

bool QtTrayIcon::ActivationStandsForDoubleClick() {
    if (!ActivationIsDoubleClick_) {
        // Asked at the first click, not at start-up: the D-Bus query may take a while.
        bool statusNotifier = QGuiApplication::platformName() != QLatin1String("xcb");
        if (!statusNotifier) {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            statusNotifier = bus.isConnected() && bus.interface() != nullptr &&
                             bus.interface()->isServiceRegistered(
                                 QStringLiteral("org.kde.StatusNotifierWatcher"));
        }
        ActivationIsDoubleClick_ = statusNotifier;
    }
    return *ActivationIsDoubleClick_;
}

const QIcon& QtTrayIcon::ImageIcon(Image image) {
    QIcon& icon = Images_[static_cast<std::size_t>(image)];
    if (icon.isNull())
        icon = ProgramIcon(ImageName(image));
    return icon;
}
