#include "app/tmain_frame_window.h"

#include "app/tdisk_frame_window.h"
#include "app/tinstr_frame_window.h"
#include "app/tpattern_frame_window.h"
#include "app/x11_window.h"
#include "resources/command_ids.h"
#include "resources/icons.h"
#include "resources/menu_tables.h"
#include "settings/binary_config.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/main/tmain_dialog.h"
#include "ui/menu_builder.h"
#include "ui/pattern/tpattern_view.h"
#include "ui/playlist/tdisk_dialog.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Room for the window manager's title bar and border, which are not known before the first show.
constexpr int kDecorationAllowance = 30;

constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

// The size the client dialog asks for: its fixed size when it has one.
QSize ClientSize(const QWidget* client) {
    if (client->minimumSize() == client->maximumSize() && !client->minimumSize().isEmpty())
        return client->minimumSize();
    if (client->testAttribute(Qt::WA_Resized))
        return client->size();
    return client->sizeHint();
}

} // namespace

TMainFrameWindow::TMainFrameWindow(TMainDialog* client, lpMIDASPlayer& player,
                                   TBinaryConfig& config, QWidget* parent)
    : QMainWindow(parent, kFrameFlags), Client_(client), Player_(player), Config_(config) {
    setWindowTitle(QStringLiteral("vorKalin"));
    QIcon icon;
    icon.addPixmap(ProgramIcon("ICO_MAIN").pixmap(32, 32));
    icon.addPixmap(ProgramIcon("ICO_SMALL").pixmap(16, 16));
    setWindowIcon(icon);
    if (Client_ != nullptr)
        setCentralWidget(Client_);

    ContextMenu = new QMenu(this);
    for (const MenuPopupRow& popup : MnuMain()) {
        QMenu* menu = BuildMenu(
            popup.items, ContextMenu, [this](int id) { RouteCommand(id); },
            QString::fromUtf8(popup.text));
        ContextMenu->addMenu(menu);
    }

    Inside_ = LowerFramesInsideOn(QGuiApplication::platformName());
    // Elsewhere than on X11 the frame's position as Qt knows it is the real one.
    FollowsByQuery_ = QGuiApplication::platformName() == QLatin1String("xcb");
    // The main dialog's tick (100 ms) drives the check: no timer of its own wakes the program.
    if (FollowsByQuery_ && Client_ != nullptr)
        connect(Client_, &TMainDialog::Ticked, this, &TMainFrameWindow::FollowFrame);
    MainFrame = this;
}

TMainFrameWindow::~TMainFrameWindow() {
    if (MainFrame == static_cast<TMainFrame*>(this))
        MainFrame = nullptr;
}

bool TMainFrameWindow::LowerFramesInsideOn(const QString& platformName) {
    return platformName.startsWith(QLatin1String("wayland"));
}

void TMainFrameWindow::SetupWindow() {
    if (Client_ != nullptr)
        Client_->SetupWindow();
    if (Inside_) {
        // The main dialog and the lower frames, one below the other, in one central widget.
        Column_ = new QWidget(this);
        if (Client_ != nullptr) {
            takeCentralWidget();
            Client_->setParent(Column_);
            Client_->move(0, 0);
            Client_->show();
        }
        setCentralWidget(Column_);
    }

    auto* diskDialog = new TDiskDialog(Player_, Config_);
    DiskFrame = new TDiskFrameWindow(diskDialog, this);
    auto* instrDialog = new TInstrDialog(Player_);
    InstrFrame = new TInstrFrameWindow(instrDialog, this);
    auto* patternView = new TPatternView(Player_);
    PatternFrame = new TPatternFrameWindow(patternView, this);
    // The view looks at the engine on the main dialog's tick; while it plays, on its own timer.
    if (Client_ != nullptr)
        connect(Client_, &TMainDialog::Ticked, patternView, &TPatternView::Tick);
    for (QWidget* frame : {static_cast<QWidget*>(DiskFrame), static_cast<QWidget*>(InstrFrame),
                           static_cast<QWidget*>(PatternFrame)}) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating);
        if (Inside_)
            frame->setParent(Column_, Qt::Widget);
    }
    diskDialog->SetupWindow();
    instrDialog->SetupWindow();

    PlaceChildFrames();

    auto* bar = new QMenuBar(this);
    for (std::size_t i = 0; i < MnuMain().size() && i < BarPopups_.size(); ++i) {
        const MenuPopupRow& popup = MnuMain()[i];
        BarPopups_[i] = BuildMenu(
            popup.items, bar, [this](int id) { RouteCommand(id); }, QString::fromUtf8(popup.text));
        bar->addMenu(BarPopups_[i]);
    }
    setMenuBar(bar);

    if (Inside_) {
        LayOutInside();
    } else {
        const QSize client = Client_ != nullptr ? ClientSize(Client_) : QSize(0, 0);
        setFixedSize(client.width(), client.height() + bar->sizeHint().height());
    }
    PlaceOnScreen();
}

void TMainFrameWindow::PlaceOnScreen() {
    const QScreen* display = screen();
    if (display == nullptr)
        return;
    int groupHeight = kDecorationAllowance + height();
    if (Inside_) {
        // The lower frames are part of the window's height already.
    } else if (Config_.DiskVisible != 0 && DiskFrame != nullptr)
        groupHeight += 2 + DiskFrame->FrameHeight();
    if (Config_.InstrVisible != 0 && InstrFrame != nullptr)
        groupHeight += 2 + InstrFrame->FrameHeight();
    if (PatternVisible_ && PatternFrame != nullptr)
        groupHeight += 2 + PatternFrame->FrameHeight();
    const QRect area = display->availableGeometry();
    move(area.x() + std::max(0, (area.width() - width()) / 2),
         area.y() + std::max(0, (area.height() - groupHeight) / 2));
}

void TMainFrameWindow::CleanupWindow(bool userPresent) {
    if (Client_ != nullptr)
        Client_->CleanupWindow();
    if (DiskFrame != nullptr)
        DiskFrame->Dialog()->CleanupWindow(userPresent);
    if (InstrFrame != nullptr)
        InstrFrame->Dialog()->CleanupWindow();
}

void TMainFrameWindow::PlaceChildFrames() {
    if (isMinimized()) {
        if (Config_.MinimizeToTray != 0 && TrayAvailable()) {
            // Hiding inside the state change itself is undone when the program minimised the
            // frame on its own (showMinimized() shows it again afterwards).
            QTimer::singleShot(0, this, [this] {
                if (!isMinimized())
                    return;
                HiddenInTray_ = true;
                hide();
            });
        }
        return;
    }
    if (Inside_) {
        LayOutInside();
        return;
    }
    if (!isVisible())
        return;

    const QRect outer = OuterGeometry();
    DockedTo_ = outer;
    int top = outer.bottom() + 3; // 2 pixels below the frame's last row
    if (DiskFrame != nullptr) {
        if (Config_.DiskVisible != 0) {
            DiskFrame->setGeometry(outer.x(), top, outer.width(), DiskFrame->FrameHeight());
            DiskFrame->show();
            top += DiskFrame->FrameHeight() + 2;
        } else {
            DiskFrame->hide();
        }
    }
    if (InstrFrame != nullptr) {
        if (Config_.InstrVisible != 0) {
            InstrFrame->setGeometry(outer.x(), top, outer.width(), InstrFrame->FrameHeight());
            InstrFrame->show();
            top += InstrFrame->FrameHeight() + 2;
        } else {
            InstrFrame->hide();
        }
    }
    if (PatternFrame != nullptr) {
        if (PatternVisible_) {
            PatternFrame->setGeometry(outer.x(), top, outer.width(), PatternFrame->FrameHeight());
            PatternFrame->show();
        } else {
            PatternFrame->hide();
        }
    }
}

void TMainFrameWindow::LayOutInside() {
    if (Column_ == nullptr)
        return; // before SetupWindow
    const QSize client = Client_ != nullptr ? ClientSize(Client_) : QSize(0, 0);
    int bottom = client.height();
    const auto place = [&](TLowerFrameWindow* frame, std::int32_t visible) {
        if (frame == nullptr)
            return;
        if (visible == 0) {
            frame->hide();
            return;
        }
        frame->setGeometry(0, bottom + 2, client.width(), frame->FrameHeight());
        frame->show();
        bottom += 2 + frame->FrameHeight();
    };
    place(DiskFrame, Config_.DiskVisible);
    place(InstrFrame, Config_.InstrVisible);
    place(PatternFrame, PatternVisible_ ? 1 : 0);
    Column_->setFixedSize(client.width(), bottom);
    const int bar = menuWidget() != nullptr ? menuWidget()->sizeHint().height() : 0;
    setFixedSize(client.width(), bottom + bar);
}

void TMainFrameWindow::ShowApp() {
    showNormal();
    raise();
    activateWindow();
    PlaceChildFrames();
}

void TMainFrameWindow::BringToFront() {
    if (!isVisible() || isMinimized())
        return;
    raise();
    activateWindow();
}

void TMainFrameWindow::KeepReachable() {
    // Hidden by minimising to the tray, and the tray host has gone since: the task bar is the
    // only way back left. Asking for the tray costs more than the rest of an idle tick, so it is
    // asked once a second.
    if (!HiddenInTray_ || isVisible())
        return;
    if (TrayAsked_.isValid() && TrayAsked_.elapsed() < kTrayQuestionIntervalMs)
        return;
    TrayAsked_.start();
    if (TrayAvailable())
        return;
    HiddenInTray_ = false;
    showMinimized();
}

void TMainFrameWindow::CheckMenuItems(const TBinaryConfig& config) {
    for (const int position : {1, 2}) {
        TMainDialog::CheckModeItems(MenuBarPopup(position), config);
        TMainDialog::CheckModeItems(ContextMenuPopup(position), config);
        for (QMenu* menu : {MenuBarPopup(position), ContextMenuPopup(position)}) {
            if (QAction* pattern =
                    menu != nullptr ? FindMenuAction(menu, cmd::WindowPattern) : nullptr)
                pattern->setChecked(PatternVisible_);
        }
    }
}

QMenu* TMainFrameWindow::MenuBarPopup(int position) const {
    if (position < 0 || position >= static_cast<int>(BarPopups_.size()))
        return nullptr;
    return BarPopups_[static_cast<std::size_t>(position)];
}

QMenu* TMainFrameWindow::ContextMenuPopup(int position) const {
    const QList<QAction*> actions = ContextMenu->actions();
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

void TMainFrameWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    PlaceChildFrames();
}

void TMainFrameWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    HiddenInTray_ = false;
    PlaceChildFrames();
    // The window manager adds its frame only after the window is mapped.
    QTimer::singleShot(0, this, &TMainFrameWindow::PlaceChildFrames);
}

void TMainFrameWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && !Inside_) {
        // Owned windows go with their owner, whether or not the owner stays on the taskbar.
        if (DiskFrame != nullptr)
            DiskFrame->hide();
        if (InstrFrame != nullptr)
            InstrFrame->hide();
        if (PatternFrame != nullptr)
            PatternFrame->hide();
    }
    PlaceChildFrames();
}

void TMainFrameWindow::closeEvent(QCloseEvent* event) {
    // The windows stay until the program's shutdown has cleaned them up.
    event->ignore();
    QCoreApplication::exit(0);
}

void TMainFrameWindow::contextMenuEvent(QContextMenuEvent* event) {
    ContextMenu->popup(event->globalPos());
}

QRect TMainFrameWindow::OuterGeometry() const {
    return OuterGeometryAt(ClientScreenPosition(this));
}

QRect TMainFrameWindow::OuterGeometryAt(std::optional<QPoint> client) const {
    QRect outer = frameGeometry();
    if (client) {
        const QPoint margins = geometry().topLeft() - outer.topLeft();
        outer.moveTopLeft(*client - margins);
    }
    return outer;
}

// The answer to the question of the tick before: the tick never waits for the X server, and the
// lower frames follow at most one tick later.
void TMainFrameWindow::FollowFrame() {
    if (!isVisible() || isMinimized())
        return;
    if (const std::optional<QPoint> client = Position_.Take()) {
        if (OuterGeometryAt(client) != DockedTo_)
            PlaceChildFrames();
    }
    Position_.Ask(this);
}

bool TMainFrameWindow::IsHiddenInTray() const {
    return HiddenInTray_ && !isVisible();
}

bool TMainFrameWindow::TrayAvailable() const {
    return Tray_ != nullptr && Tray_->IsAvailable();
}

void TMainFrameWindow::RouteCommand(int id) {
    if (Client_ != nullptr)
        Client_->Command(id);
}
