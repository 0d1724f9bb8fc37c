// The main frame with its lower frames (docking, minimising, menus), the instruments dialog and
// the Qt tray adapter, on the offscreen platform with a recording sound library.

#include "app/platform_choice.h"
#include "app/qt_tray_icon.h"
#include "app/tdisk_frame_window.h"
#include "app/tinstr_frame_window.h"
#include "app/tmain_frame_window.h"
#include "app/tpattern_frame_window.h"
#include "engine/lp_midas_player.h"
#include "platform/handover_section.h"
#include "resources/command_ids.h"
#include "resources/dialog_tables.h"
#include "settings/binary_config.h"
#include "support/fake_tray_icon.h"
#include "support/recording_sound_library.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/dialog_units.h"
#include "ui/main/tmain_dialog.h"
#include "ui/menu_builder.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"
#include "ui/playlist/tdisk_dialog.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
namespace {

// A main frame set up and shown as the program does it, with a fresh engine and settings.
struct Shell {
    QTemporaryDir folder;
    RecordingSoundLibrary sound;
    lpMIDASPlayer player{sound};
    TBinaryConfig config{};
    FakeTrayIcon tray;
    std::unique_ptr<TMainFrameWindow> frame;

    explicit Shell(bool trayAvailable = false) {
        // The playlist file is written at clean-up: into a folder of the test's own.
        SetConfigDefaults(config, QFile::encodeName(folder.path()).toStdString());
        tray.Available = trayAvailable;
    }

    // `inside`: the lower frames are laid out inside the frame's window, as on Wayland.
    TMainFrameWindow& Show(bool inside = false) {
        auto* dialog = new TMainDialog(player, config, tray);
        frame = std::make_unique<TMainFrameWindow>(dialog, player, config);
        frame->SetLowerFramesInside(inside);
        frame->SetTrayIcon(&tray);
        frame->SetupWindow();
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            qFatal("main frame not exposed");
        QCoreApplication::processEvents();
        return *frame;
    }

    ~Shell() {
        if (frame)
            frame->CleanupWindow();
    }
};

// Where a lower frame must sit: `top` below the main frame's outer frame, at its width.
QRect Docked(const QRect& mainFrame, int top, int height) {
    return {mainFrame.x(), top, mainFrame.width(), height};
}

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// The playlist window's questions, recorded and cancelled: "open" for the open dialog, "save as"
// for the save dialog.
class AskedDialogs final : public TPlaylistDialogs {
public:
    QStringList Asked;

    std::optional<std::vector<std::string>> AskModuleFiles(QWidget*) override {
        Asked << QStringLiteral("add");
        return std::nullopt;
    }
    std::optional<std::string> AskOpenList(QWidget*, const std::string&) override {
        Asked << QStringLiteral("open");
        return std::nullopt;
    }
    std::optional<std::string> AskSaveList(QWidget*, const std::string&) override {
        Asked << QStringLiteral("save as");
        return std::nullopt;
    }
    void ShowError(QWidget*, const std::string& text) override {
        Asked << QStringLiteral("error: ") + QString::fromStdString(text);
    }
};

} // namespace

class FrameWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void FrameIsFixedWithoutMaximise();
    void DocksLowerFrames_data();
    void DocksLowerFrames();
    void FollowsMoves();
    void LowerFramesInsideTheWindow_data();
    void LowerFramesInsideTheWindow();
    void WindowingPlatform_data();
    void WindowingPlatform();
    void Minimise_data();
    void Minimise();
    void MenusHoldTheFourPopupsAndRouteToTheDialog_data();
    void MenusHoldTheFourPopupsAndRouteToTheDialog();
    void PlaylistFileCommandsRunTheirOwnHandler_data();
    void PlaylistFileCommandsRunTheirOwnHandler();
    void CleanupReachesEveryDialog();
    void InstrumentsList_data();
    void InstrumentsList();
    void TrayTipIsCut();
    void TrayActivation_data();
    void TrayActivation();
    void TrayTipKeepsWholeCharacters();
    void TrayGoneShowsTheHiddenFrameMinimised_data();
    void TrayGoneShowsTheHiddenFrameMinimised();
    void TrayDoubleClickBringsTheHiddenFrameBack();
    void PatternItemShowsTheThirdFrame_data();
    void PatternItemShowsTheThirdFrame();
    void CheckMarksAfterStartUp_data();
    void CheckMarksAfterStartUp();
    void EveryModeCommandMarksAllFiveMenus();
    void HandOverLeavesTheFrameInTheTray();
};

void FrameWindowTest::FrameIsFixedWithoutMaximise() {
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    QCOMPARE(frame.windowTitle(), QStringLiteral("vorKalin"));
    QVERIFY(!(frame.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(frame.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(frame.minimumSize(), frame.maximumSize());
    QVERIFY(MainDialog != nullptr);
    QCOMPARE(frame.size(),
             QSize(MainDialog->width(), MainDialog->height() + frame.menuBar()->height()));
    QVERIFY(!frame.windowIcon().isNull());

    // The lower frames: caption-less tool windows owned by the main frame, holding dialogs of
    // 264 x 76 dialog units.
    const DialogUnits units(DialogFont(DlgDisk()));
    for (QWidget* lower :
         {static_cast<QWidget*>(frame.DiskFrame), static_cast<QWidget*>(frame.InstrFrame)}) {
        QVERIFY(lower->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(lower->windowType(), Qt::Tool);
        QCOMPARE(lower->parentWidget(), &frame);
    }
    QCOMPARE(frame.DiskFrame->Dialog()->size(), units.Size(264, 76));
    QCOMPARE(frame.InstrFrame->Dialog()->size(), units.Size(264, 76));
    QCOMPARE(DiskDialog, frame.DiskFrame->Dialog());
    QCOMPARE(InstrDialog, frame.InstrFrame->Dialog());
}

void FrameWindowTest::DocksLowerFrames_data() {
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("instr");
    QTest::addColumn<int>("pattern");
    QTest::newRow("playlist only (defaults)") << 1 << 0 << 0;
    QTest::newRow("both") << 1 << 1 << 0;
    QTest::newRow("instruments only") << 0 << 1 << 0;
    QTest::newRow("neither") << 0 << 0 << 0;
    QTest::newRow("all three") << 1 << 1 << 1;
    QTest::newRow("playlist and pattern") << 1 << 0 << 1;
    QTest::newRow("pattern only") << 0 << 0 << 1;
}

void FrameWindowTest::DocksLowerFrames() {
    QFETCH(int, disk);
    QFETCH(int, instr);
    QFETCH(int, pattern);
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    shell.config.DiskVisible = disk;
    shell.config.InstrVisible = instr;
    frame.SetPatternVisible(pattern != 0);
    frame.PlaceChildFrames();

    // Each shown frame 2 pixels below the one before, at the main frame's width.
    const QRect main = frame.frameGeometry();
    int top = main.y() + main.height() + 2;
    for (const auto& [lower, shown] : {std::pair<QWidget*, int>{frame.DiskFrame, disk},
                                       std::pair<QWidget*, int>{frame.InstrFrame, instr},
                                       std::pair<QWidget*, int>{frame.PatternFrame, pattern}}) {
        QCOMPARE(lower->isVisible(), shown != 0);
        if (shown == 0)
            continue;
        QCOMPARE(lower->frameGeometry(), Docked(main, top, lower->height()));
        top = lower->frameGeometry().bottom() + 3;
    }
}

void FrameWindowTest::LowerFramesInsideTheWindow_data() {
    DocksLowerFrames_data();
}

// Where top-level windows cannot be placed, the lower frames sit inside the frame's window, 2
// pixels below the main dialog at its width, and the window grows and shrinks with them.
void FrameWindowTest::LowerFramesInsideTheWindow() {
    QFETCH(int, disk);
    QFETCH(int, instr);
    QFETCH(int, pattern);
    Shell shell;
    TMainFrameWindow& frame = shell.Show(true);
    QVERIFY(!frame.DiskFrame->isWindow() && !frame.InstrFrame->isWindow() &&
            !frame.PatternFrame->isWindow());
    shell.config.DiskVisible = disk;
    shell.config.InstrVisible = instr;
    frame.SetPatternVisible(pattern != 0);
    frame.PlaceChildFrames();

    const QRect dialog(MainDialog->mapTo(&frame, QPoint(0, 0)), MainDialog->size());
    int bottom = dialog.bottom();
    for (const auto& [lower, shown] : {std::pair<QWidget*, int>{frame.DiskFrame, disk},
                                       std::pair<QWidget*, int>{frame.InstrFrame, instr},
                                       std::pair<QWidget*, int>{frame.PatternFrame, pattern}}) {
        QCOMPARE(lower->isVisible(), shown != 0);
        if (shown == 0)
            continue;
        const QRect placed(lower->mapTo(&frame, QPoint(0, 0)), lower->size());
        QCOMPARE(placed, QRect(dialog.x(), bottom + 3, dialog.width(), lower->height()));
        bottom = placed.bottom();
    }
    QCOMPARE(frame.size(), QSize(dialog.width(), bottom + 1));
    QCOMPARE(frame.minimumSize(), frame.maximumSize());
}

void FrameWindowTest::WindowingPlatform_data() {
    QTest::addColumn<QByteArray>("wayland"); // "-": unset
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("chosen"); // "-": Qt's own choice
    QTest::newRow("X11 session") << QByteArray("-") << QByteArray(":0") << QByteArray("-")
                                 << QByteArray("-");
    QTest::newRow("Wayland with XWayland")
        << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("-") << QByteArray("xcb");
    QTest::newRow("Wayland alone")
        << QByteArray("wayland-0") << QByteArray("-") << QByteArray("-") << QByteArray("wayland");
    QTest::newRow("empty DISPLAY")
        << QByteArray("wayland-0") << QByteArray("") << QByteArray("-") << QByteArray("wayland");
    QTest::newRow("the user's choice wins")
        << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QByteArray("-");
    QTest::newRow("the user's choice wins alone")
        << QByteArray("wayland-0") << QByteArray("-") << QByteArray("offscreen") << QByteArray("-");
    QTest::newRow("no session") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                << QByteArray("-");
}

void FrameWindowTest::WindowingPlatform() {
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, chosen);
    const auto value = [](const QByteArray& text) {
        return text == "-" ? nullptr : text.constData();
    };
    const std::optional<std::string> choice =
        ChooseWindowingPlatform(value(wayland), value(display), value(platform));
    QCOMPARE(choice.value_or("-"), chosen.toStdString());
    QCOMPARE(TMainFrameWindow::LowerFramesInsideOn(QStringLiteral("wayland")), true);
    QCOMPARE(TMainFrameWindow::LowerFramesInsideOn(QStringLiteral("xcb")), false);
}

void FrameWindowTest::FollowsMoves() {
    Shell shell;
    shell.config.InstrVisible = 1;
    TMainFrameWindow& frame = shell.Show();
    frame.move(frame.pos() + QPoint(37, 23));
    QTRY_COMPARE_WITH_TIMEOUT(frame.DiskFrame->frameGeometry().topLeft(),
                              QPoint(frame.frameGeometry().x(), frame.frameGeometry().bottom() + 3),
                              5000);
    const QRect main = frame.frameGeometry();
    QCOMPARE(frame.DiskFrame->frameGeometry(),
             Docked(main, main.bottom() + 3, frame.DiskFrame->height()));
    QCOMPARE(
        frame.InstrFrame->frameGeometry(),
        Docked(main, frame.DiskFrame->frameGeometry().bottom() + 3, frame.InstrFrame->height()));
}

void FrameWindowTest::Minimise_data() {
    QTest::addColumn<int>("minimizeToTray");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("hides");
    QTest::newRow("to tray") << 1 << true << true;
    QTest::newRow("to tray, but no tray") << 1 << false << false;
    QTest::newRow("normal minimise") << 0 << true << false;
}

void FrameWindowTest::Minimise() {
    QFETCH(int, minimizeToTray);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, hides);
    Shell shell(trayAvailable);
    shell.config.MinimizeToTray = minimizeToTray;
    shell.config.InstrVisible = 1;
    TMainFrameWindow& frame = shell.Show();

    frame.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMinimized(), 5000);
    QTest::qWait(20); // lets the deferred hide run
    QCOMPARE(frame.isVisible(), !hides);
    QVERIFY(!frame.DiskFrame->isVisible());
    QVERIFY(!frame.InstrFrame->isVisible());

    // Back with ShowApp: shown, restored and docked, with exactly the lower frames that are on.
    shell.config.DiskVisible = 0;
    frame.ShowApp();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isVisible() && !frame.isMinimized(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(frame.InstrFrame->isVisible(), 5000);
    QVERIFY(!frame.DiskFrame->isVisible());
    const QRect main = frame.frameGeometry();
    QCOMPARE(frame.InstrFrame->frameGeometry(),
             Docked(main, main.bottom() + 3, frame.InstrFrame->height()));
}

void FrameWindowTest::MenusHoldTheFourPopupsAndRouteToTheDialog_data() {
    QTest::addColumn<bool>("contextMenu");
    QTest::newRow("menu bar") << false;
    QTest::newRow("context menu") << true;
}

void FrameWindowTest::MenusHoldTheFourPopupsAndRouteToTheDialog() {
    QFETCH(bool, contextMenu);
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    auto popup = [&](int position) {
        return contextMenu ? frame.ContextMenuPopup(position) : frame.MenuBarPopup(position);
    };
    const QStringList titles = {QStringLiteral("&Disk"), QStringLiteral("&Options"),
                                QStringLiteral("&Windows"), QStringLiteral("&Help")};
    for (int i = 0; i < titles.size(); ++i) {
        QVERIFY(popup(i) != nullptr);
        QCOMPARE(popup(i)->title(), titles[i]);
    }
    QVERIFY(popup(4) == nullptr);
    QVERIFY(FindMenuAction(popup(0), cmd::Quit) != nullptr);

    // "&Windows" / "&Disk" reaches the dialog, which hides the playlist frame.
    QVERIFY(frame.DiskFrame->isVisible());
    FindMenuAction(popup(2), cmd::WindowDisk)->trigger();
    QCOMPARE(+shell.config.DiskVisible, 0);
    QVERIFY(!frame.DiskFrame->isVisible());
    // "&Options" / "&Shuffle" too, and the check marks follow in both menus.
    FindMenuAction(popup(1), cmd::MenuShuffle)->trigger();
    QCOMPARE(+shell.config.Shuffle, 1);
    QVERIFY(FindMenuAction(frame.MenuBarPopup(1), cmd::MenuShuffle)->isChecked());
    QVERIFY(FindMenuAction(frame.ContextMenuPopup(1), cmd::MenuShuffle)->isChecked());
    // "&Disk" / "&Empty" reaches the playlist window through the dialog.
    shell.player.AddEntry("/m/a.mod", "A");
    DiskDialog->FillList();
    QAction* empty = FindMenuAction(popup(0), cmd::Empty);
    QVERIFY(empty->isEnabled());
    empty->trigger();
    QCOMPARE(shell.player.GetCount(), 0);
    QCOMPARE(DiskDialog->Model()->rowCount(), 1);
}

void FrameWindowTest::PlaylistFileCommandsRunTheirOwnHandler_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("fromMenuBar");
    QTest::addColumn<QString>("done"); // "open", "save as", or "save" (the file written)
    QTest::newRow("2103 by the dialog") << 2103 << false << "open";
    QTest::newRow("2104 by the dialog") << 2104 << false << "open";
    QTest::newRow("2104 by the menu bar") << 2104 << true << "open";
    QTest::newRow("2105 by the dialog") << 2105 << false << "save";
    QTest::newRow("2105 by the menu bar") << 2105 << true << "save";
    QTest::newRow("2106 by the dialog") << 2106 << false << "save as";
    QTest::newRow("2106 by the menu bar") << 2106 << true << "save as";
}

// New/Open, Save and Save As reach the playlist window from the main dialog's command table and
// from the menu bar's "&Disk" popup, each running its own command there.
void FrameWindowTest::PlaylistFileCommandsRunTheirOwnHandler() {
    QFETCH(int, id);
    QFETCH(bool, fromMenuBar);
    QFETCH(QString, done);
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    auto* asked = new AskedDialogs;
    // This playlist window takes the place of the frame's, so its questions are answered here.
    TDiskDialog disk(shell.player, shell.config, nullptr, std::unique_ptr<TPlaylistDialogs>(asked));
    const QString list = shell.folder.filePath(QStringLiteral("list.VPL"));
    shell.player.SetListFile(QFile::encodeName(list).toStdString());

    if (fromMenuBar) {
        QAction* item = FindMenuAction(frame.MenuBarPopup(0), id);
        QVERIFY(item != nullptr);
        item->trigger();
    } else {
        QVERIFY(MainDialog->Command(id));
    }

    QStringList seen = asked->Asked;
    if (QFile::exists(list))
        seen << QStringLiteral("save");
    QCOMPARE(seen, QStringList{done});
    DiskDialog = frame.DiskFrame->Dialog();
}

void FrameWindowTest::CleanupReachesEveryDialog() {
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    QCOMPARE(shell.tray.DeleteCount, 0);
    frame.CleanupWindow();
    QCOMPARE(shell.tray.DeleteCount, 1); // the main dialog removed its icon
    shell.frame.reset();
    QVERIFY(MainFrame == nullptr);
    QVERIFY(MainDialog == nullptr);
    QVERIFY(DiskDialog == nullptr);
    QVERIFY(InstrDialog == nullptr);
}

void FrameWindowTest::InstrumentsList_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("lines");
    // Names arrive in code page 437: 0x82 is é, 0x81 ü.
    QTest::newRow("nothing loaded")
        << false << 4 << QStringList{QStringLiteral("No instruments available.")};
    QTest::newRow("all four instruments")
        << true << 4
        << QStringList{QStringLiteral("bass"), QStringLiteral("caf\u00e9"), QString(),
                       QStringLiteral("\u00fcber")};
    QTest::newRow("one instrument") << true << 1 << QStringList{QStringLiteral("bass")};
    QTest::newRow("no instruments") << true << 0 << QStringList{};
    // A module's 31 samples: all of them, the last one too, the unnamed ones as empty lines.
    QStringList all31 = {QStringLiteral("bass"), QStringLiteral("caf\u00e9"), QString(),
                         QStringLiteral("\u00fcber")};
    while (all31.size() < 31)
        all31 << QString();
    QTest::newRow("thirty-one samples") << true << 31 << all31;
}

void FrameWindowTest::InstrumentsList() {
    QFETCH(bool, loaded);
    QFETCH(int, count);
    QFETCH(QStringList, lines);
    RecordingSoundLibrary sound;
    sound.DefaultModule().numInstruments = static_cast<std::uint32_t>(count);
    sound.DefaultModule().instrumentNames = {"bass", "caf\x82", "",
                                             "\x81"
                                             "ber"};
    lpMIDASPlayer player(sound);
    if (loaded) {
        player.AddEntry("/m/a.mod", "");
        player.PlayAt(0);
    }
    QCOMPARE(player.HasState(psLoaded), loaded);

    TInstrDialog dialog(player);
    dialog.SetupWindow();
    // "Courier New" 16 as this machine has it: its metric twin, a cell 16 pixels high.
    QCOMPARE(QFontInfo(dialog.InstrList()->font()).family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(QFontMetrics(dialog.InstrList()->font()).height(), 16);
    dialog.UpdateInstruments();
    dialog.UpdateInstruments(); // a second call replaces the lines, never adds to them
    QCOMPARE(Lines(dialog.InstrList()), lines);
}

void FrameWindowTest::TrayTipIsCut() {
    QtTrayIcon tray;
    const QString tip = QString(70, QLatin1Char('x'));
    QVERIFY(!tray.TrayAddIcon(TrayIcon::Image::Small, QStringLiteral("vorkalin"))); // no tray here
    QCOMPARE(tray.Icon().toolTip(), QStringLiteral("vorkalin"));
    tray.TraySetTip(tip);
    QCOMPARE(tray.Icon().toolTip(), tip.left(63));
    tray.TraySetIcon(TrayIcon::Image::Play);
    QCOMPARE(tray.CurrentImage(), TrayIcon::Image::Play);
    QVERIFY(!tray.Icon().icon().isNull());
}

void FrameWindowTest::TrayActivation_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("withMenu"); // the icon carries its own menu (SetMenu)
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<int>("contextMenus");
    QTest::newRow("double-click") << int(QSystemTrayIcon::DoubleClick) << false << 1 << 0;
    // Not on X11: the host is a StatusNotifierItem host, whose activation click stands for it.
    QTest::newRow("activation click") << int(QSystemTrayIcon::Trigger) << false << 1 << 0;
    QTest::newRow("right click") << int(QSystemTrayIcon::Context) << false << 0 << 1;
    // Qt or the host shows the icon's own menu: a second one would cover it.
    QTest::newRow("right click, menu of its own")
        << int(QSystemTrayIcon::Context) << true << 0 << 0;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false << 0 << 0;
}

void FrameWindowTest::TrayActivation() {
    QFETCH(int, reason);
    QFETCH(bool, withMenu);
    QFETCH(int, doubleClicks);
    QFETCH(int, contextMenus);
    QtTrayIcon tray;
    QMenu menu;
    if (withMenu)
        tray.SetMenu(&menu);
    int doubleClicked = 0;
    int contextMenu = 0;
    tray.OnDoubleClick = [&] { ++doubleClicked; };
    tray.OnContextMenu = [&](QPoint) { ++contextMenu; };
    Q_EMIT tray.Icon().activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    QCOMPARE(doubleClicked, doubleClicks);
    QCOMPARE(contextMenu, contextMenus);
}

void FrameWindowTest::TrayTipKeepsWholeCharacters() {
    QtTrayIcon tray;
    // A character outside the basic plane across the 63rd place goes whole or not at all.
    const QString note = QString::fromUtf8("\xf0\x9d\x85\x9e"); // U+1D15E, two UTF-16 units
    tray.TraySetTip(QString(62, QLatin1Char('x')) + note);
    QCOMPARE(tray.Icon().toolTip(), QString(62, QLatin1Char('x')));
    tray.TraySetTip(QString(61, QLatin1Char('x')) + note + QStringLiteral("y"));
    QCOMPARE(tray.Icon().toolTip(), QString(61, QLatin1Char('x')) + note);
}

void FrameWindowTest::TrayGoneShowsTheHiddenFrameMinimised_data() {
    QTest::addColumn<bool>("trayStays");
    QTest::newRow("tray host goes away") << false;
    QTest::newRow("tray host stays") << true;
}

void FrameWindowTest::TrayGoneShowsTheHiddenFrameMinimised() {
    QFETCH(bool, trayStays);
    Shell shell(true);
    shell.config.MinimizeToTray = 1;
    TMainFrameWindow& frame = shell.Show();
    frame.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 5000);

    shell.tray.Available = trayStays;
    MainDialog->EvTimer(kTimerId);
    QCoreApplication::processEvents();
    QCOMPARE(frame.isVisible(), !trayStays);
    if (!trayStays) {
        QVERIFY(frame.isMinimized());
        // Later ticks leave it where it is: on the task bar, minimised.
        MainDialog->EvTimer(kTimerId);
        QCoreApplication::processEvents();
        QVERIFY(frame.isVisible());
        QVERIFY(frame.isMinimized());
    }
}

void FrameWindowTest::TrayDoubleClickBringsTheHiddenFrameBack() {
    Shell shell(true);
    shell.config.MinimizeToTray = 1;
    TMainFrameWindow& frame = shell.Show();
    QCOMPARE(MainDialog->TickInterval(), 100);
    frame.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 5000);
    // Hidden with nothing playing, the tick slows down; shown again, it is back at 100 ms.
    MainDialog->EvTimer(kTimerId);
    QCOMPARE(MainDialog->TickInterval(), 500);

    QVERIFY(shell.tray.OnDoubleClick);
    shell.tray.OnDoubleClick();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isVisible() && !frame.isMinimized(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(frame.DiskFrame->isVisible(), 5000);
    MainDialog->EvTimer(kTimerId);
    QCOMPARE(MainDialog->TickInterval(), 100);
}

void FrameWindowTest::PatternItemShowsTheThirdFrame_data() {
    MenusHoldTheFourPopupsAndRouteToTheDialog_data();
}

// "&Windows" / "&Pattern", after "&Instruments" in both menus: it shows and hides the pattern
// frame below the others, both menus mark it, the settings record stays as it was, and the frame
// goes with the others when the main frame is minimised.
void FrameWindowTest::PatternItemShowsTheThirdFrame() {
    QFETCH(bool, contextMenu);
    Shell shell;
    shell.config.InstrVisible = 1;
    TMainFrameWindow& frame = shell.Show();
    QMenu* windows = contextMenu ? frame.ContextMenuPopup(2) : frame.MenuBarPopup(2);
    QStringList items;
    for (const QAction* action : windows->actions())
        items << action->text();
    QCOMPARE(items, QStringList({QStringLiteral("&Disk"), QStringLiteral("&Instruments"),
                                 QStringLiteral("&Pattern")}));
    QVERIFY(!frame.PatternFrame->isVisible());
    const TBinaryConfig before = shell.config;

    QAction* pattern = FindMenuAction(windows, cmd::WindowPattern);
    QVERIFY(pattern->isCheckable());
    pattern->trigger();
    QVERIFY(frame.PatternVisible());
    QVERIFY(frame.PatternFrame->isVisible());
    const QRect main = frame.frameGeometry();
    QCOMPARE(
        frame.PatternFrame->frameGeometry(),
        Docked(main, frame.InstrFrame->frameGeometry().bottom() + 3, frame.PatternFrame->height()));
    for (QMenu* menu : {frame.MenuBarPopup(2), frame.ContextMenuPopup(2)})
        QVERIFY(FindMenuAction(menu, cmd::WindowPattern)->isChecked());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&shell.config), sizeof shell.config),
             QByteArray(reinterpret_cast<const char*>(&before), sizeof before));

    frame.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMinimized(), 5000);
    QVERIFY(!frame.PatternFrame->isVisible());
    frame.ShowApp();
    QTRY_VERIFY_WITH_TIMEOUT(frame.PatternFrame->isVisible(), 5000);

    pattern->trigger();
    QVERIFY(!frame.PatternVisible());
    QVERIFY(!frame.PatternFrame->isVisible());
    for (QMenu* menu : {frame.MenuBarPopup(2), frame.ContextMenuPopup(2)})
        QVERIFY(!FindMenuAction(menu, cmd::WindowPattern)->isChecked());
}

void FrameWindowTest::CheckMarksAfterStartUp_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("settings"); // Shuffle Forward Backward RepeatOne Repeat Disk Instr
    QTest::addColumn<int>("items");        // how many of the seven items the menu holds

    const struct {
        const char* name;
        int items;
    } menus[] = {{"tray", 5},
                 {"menu bar Options", 5},
                 {"menu bar Windows", 2},
                 {"context Options", 5},
                 {"context Windows", 2}};
    for (const auto& menu : menus) {
        QTest::addRow("%s, shuffle, repeat 1, instruments", menu.name)
            << menu.name << "1001101" << menu.items;
        QTest::addRow("%s, backward, repeat, playlist", menu.name)
            << menu.name << "0010110" << menu.items;
    }
}

void FrameWindowTest::CheckMarksAfterStartUp() {
    QFETCH(QString, menu);
    QFETCH(QString, settings);
    QFETCH(int, items);
    auto on = [&](int i) { return settings.at(i) == QLatin1Char('1') ? 1 : 0; };
    Shell shell;
    shell.config.Shuffle = on(0);
    shell.config.Forward = on(1);
    shell.config.Backward = on(2);
    shell.config.RepeatOne = on(3);
    shell.config.Repeat = on(4);
    shell.config.DiskVisible = on(5);
    shell.config.InstrVisible = on(6);
    TMainFrameWindow& frame = shell.Show(); // set-up and the refresh that follows it

    QMenu* shown = nullptr;
    if (menu == QLatin1String("tray"))
        shown = MainDialog->TrayMenu();
    else if (menu.startsWith(QLatin1String("menu bar")))
        shown = frame.MenuBarPopup(menu.endsWith(QLatin1String("Options")) ? 1 : 2);
    else
        shown = frame.ContextMenuPopup(menu.endsWith(QLatin1String("Options")) ? 1 : 2);
    QVERIFY(shown != nullptr);

    const struct {
        int id;
        int field;
    } mirrors[] = {{cmd::MenuShuffle, 0},      {cmd::MenuForward, 1}, {cmd::MenuBackward, 2},
                   {cmd::MenuRepeatOne, 3},    {cmd::MenuRepeat, 4},  {cmd::WindowDisk, 5},
                   {cmd::WindowInstruments, 6}};
    int found = 0;
    for (const auto& mirror : mirrors) {
        QAction* action = FindMenuAction(shown, mirror.id);
        if (action == nullptr)
            continue;
        ++found;
        QVERIFY(action->isCheckable());
        QVERIFY2(action->isChecked() == (on(mirror.field) != 0), qPrintable(action->text()));
    }
    QCOMPARE(found, items);
}

// Whichever menu a mode or window command comes from, all five menus that hold it show the
// settings afterwards: the tray menu, and "&Options" and "&Windows" of the menu bar and of the
// context menu.
void FrameWindowTest::EveryModeCommandMarksAllFiveMenus() {
    Shell shell;
    TMainFrameWindow& frame = shell.Show();
    const QList<QMenu*> menus = {MainDialog->TrayMenu(), frame.MenuBarPopup(1),
                                 frame.MenuBarPopup(2), frame.ContextMenuPopup(1),
                                 frame.ContextMenuPopup(2)};
    const TBinaryConfig& config = shell.config;
    const struct {
        int id;
        std::function<int()> field;
    } items[] = {
        {cmd::MenuShuffle, [&] { return +config.Shuffle; }},
        {cmd::MenuForward, [&] { return +config.Forward; }},
        {cmd::MenuBackward, [&] { return +config.Backward; }},
        {cmd::MenuRepeatOne, [&] { return +config.RepeatOne; }},
        {cmd::MenuRepeat, [&] { return +config.Repeat; }},
        {cmd::WindowDisk, [&] { return +config.DiskVisible; }},
        {cmd::WindowInstruments, [&] { return +config.InstrVisible; }},
    };
    // Each command twice (on and off again), from each menu in turn.
    for (int round = 0; round < 2 * menus.size(); ++round) {
        QMenu* from = menus[round % menus.size()];
        for (const auto& command : items) {
            QAction* trigger = FindMenuAction(from, command.id);
            if (trigger == nullptr)
                continue;
            const int before = command.field();
            trigger->trigger();
            QVERIFY2(command.field() != before, qPrintable(trigger->text()));
            for (QMenu* menu : menus) {
                for (const auto& item : items) {
                    if (QAction* shown = FindMenuAction(menu, item.id))
                        QVERIFY2(shown->isChecked() == (item.field() != 0),
                                 qPrintable(menu->title() + " " + shown->text() + " after " +
                                            trigger->text()));
                }
            }
        }
    }
}

// Files handed over by a second start join the playlist, but a frame hidden in the tray stays
// there: only a shown frame comes to the front.
void FrameWindowTest::HandOverLeavesTheFrameInTheTray() {
    Shell shell(true);
    shell.config.MinimizeToTray = 1;
    TMainFrameWindow& frame = shell.Show();
    frame.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 5000);

    const std::string handed = QFile::encodeName(shell.folder.filePath("handed.mod")).toStdString();
    QFile module(QString::fromStdString(handed));
    QVERIFY(module.open(QIODevice::WriteOnly) && module.write("M.K.") == 4);
    module.close();
    HandOverSection sender;
    QVERIFY(sender.Open() && sender.Map());
    QCOMPARE(sender.WriteList({handed}), 1u);

    QTRY_VERIFY_WITH_TIMEOUT(shell.player.FindByPath(handed) != nullptr, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!sender.IsPending(), 5000);
    QTest::qWait(300);
    QVERIFY(!frame.isVisible());
    QVERIFY(!frame.DiskFrame->isVisible());
}

QTEST_MAIN(FrameWindowTest)
#include "frame_window_test.moc"
