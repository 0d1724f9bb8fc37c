// The main dialog's commands, tick and information display, against a real player on a
// recording sound library.

#include "main_dialog_rig.h"

#include "resources/menu_tables.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/menu_builder.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
namespace {

// Play-order and repeat fields packed into one row value: S F B R1 R as five 0/1 digits.
struct Modes {
    // Each field is 0 or 1, in the order of the five digits; for example "01001" gives forward 1
    // and repeat 1 and the rest 0.
    int shuffle, forward, backward, repeatOne, repeat;
};

// Reads the first five characters, so the string needs at least five. Any character other than '1'
// counts as 0, so "10011" gives shuffle, repeatOne and repeat on, and forward and backward off.
Modes ModesOf(const QString& digits) {
    auto at = [&](int i) { return digits.at(i) == QLatin1Char('1') ? 1 : 0; };
    return {at(0), at(1), at(2), at(3), at(4)};
}

// What a menu built from `items` shows, in order: "<id> <text>" per item, "-" per separator.
QStringList ShownItems(std::span<const MenuItemRow> items) {
    // The menu is built with this widget as its owner, and its actions are read before the widget
    // goes away at the return.
    QWidget owner;
    QStringList shown;
    // Each action's data holds the command id and its text holds the label, so an item shows as,
    // for example, "3100 &Show App"; separators carry no id and show as "-". The handler passed to
    // BuildMenu ignores every trigger, because only the layout is read here.
    for (const QAction* action : BuildMenu(items, &owner, [](int) {})->actions())
        shown << (action->isSeparator() ? QStringLiteral("-")
                                        : QString::number(action->data().toInt()) +
                                              QLatin1Char(' ') + action->text());
    return shown;
}

} // namespace

// Each test slot gets a fresh rig from init and loses it in cleanup. Tests that need the dialog
// call Create themselves, after changing any settings the dialog is to start from.
class MainDialogCommandsTest : public QObject {
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so no settings, playlist or recorded calls carry over
    // from one test to the next.
    std::unique_ptr<MainDialogRig> Rig;

    // Loads and plays title `index`, and lets one tick show it.
    void PlayTitle(int index) {
        // Playing alone does not update the display; the tick that follows shows the title.
        // Clearing the recorded calls afterwards means a later check sees only the calls made by
        // the command under test.
        Rig->Player.PlayAt(index);
        Rig->Tick();
        Rig->Sound.ClearCalls();
    }

private Q_SLOTS:
    void init() { Rig = std::make_unique<MainDialogRig>(); }
    void cleanup() { Rig.reset(); }

    // Each *_data slot fills a table, and QtTest runs the slot of the same name once per row.
    void modeCommands_data();
    void modeCommands();
    void windowToggles_data();
    void windowToggles();
    void checkModeItemsMirrorsEverySetting();
    void menusShowTheirItemsInOrder_data();
    void menusShowTheirItemsInOrder();
    void transportStateFollowsEngine_data();
    void transportStateFollowsEngine();
    void moduleInfoTexts_data();
    void moduleInfoTexts();
    void nothingLoadedShowsNotAvailable();
    void stopThenPlayRestartsAtShownEntry();
    void steps_data();
    void steps();
    void positionSliderWhileStoppedMovesOnlyTheDisplay();
    void volumeSlider();
    void titleCommands_data();
    void titleCommands();
    void titleCommandsOnEmptyPlaylistChangeNothing();
    void tickAdvancesAtSongEndAndShowsNewTitle();
    void tickFollowsPositionInFieldAndTip();
    void onlyTimer4711Ticks();
    void timerRunsFromSetupToCleanup();
    void applyOutputOptions_data();
    void applyOutputOptions();
    void quitEndsTheEventLoopWithZero();
    void trayIconFromSetupToCleanup();
    void playAndStopSwitchTheTrayImage();
};

// The before and after strings use the digit order of Modes. Direction and wrap are what the
// player must report after the command. The rows show the rules: Repeat on gives wmWrap and off
// gives wmClampStop; Repeat 1 gives adSame unless Shuffle is on; with none of Shuffle, Forward or
// Backward on, the direction is adPrevious.
void MainDialogCommandsTest::modeCommands_data() {
    QTest::addColumn<QString>("before"); // S F B R1 R
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("click"); // a dialog toggle clicked, else a menu command
    QTest::addColumn<QString>("after");
    QTest::addColumn<AdvanceDirection>("direction");
    QTest::addColumn<AdvanceWrap>("wrap");

    // Clicking the Forward toggle while it is already on leaves it on, so the three play-order
    // toggles act as a group with one selected.
    QTest::newRow("Forward toggle stays selected")
        << "01001" << cmd::Forward << true << "01001" << adNext << wmWrap;
    QTest::newRow("Backward toggle clears Forward")
        << "01001" << cmd::Backward << true << "00101" << adPrevious << wmWrap;
    // Shuffle replaces Backward. Repeat is off in this row, so the wrap is clamp-stop.
    QTest::newRow("Shuffle toggle clears Backward")
        << "00100" << cmd::Shuffle << true << "10000" << adRandom << wmClampStop;
    QTest::newRow("Forward toggle clears Shuffle")
        << "10000" << cmd::Forward << true << "01000" << adNext << wmClampStop;
    QTest::newRow("Repeat 1 toggle on")
        << "01001" << cmd::RepeatOne << true << "01011" << adSame << wmWrap;
    // Repeat 1 turns on, but Shuffle keeps the direction random rather than adSame.
    QTest::newRow("Repeat 1 under Shuffle")
        << "10001" << cmd::RepeatOne << true << "10011" << adRandom << wmWrap;
    QTest::newRow("Repeat toggle off")
        << "01001" << cmd::Repeat << true << "01000" << adNext << wmClampStop;
    // The menu differs from the toggles: choosing the mode that is already checked unchecks it. No
    // play order is left, and the direction falls back to adPrevious.
    QTest::newRow("menu Forward on Forward clears all")
        << "01001" << cmd::MenuForward << false << "00001" << adPrevious << wmWrap;
    QTest::newRow("menu Shuffle on Shuffle clears all")
        << "10000" << cmd::MenuShuffle << false << "00000" << adPrevious << wmClampStop;
    QTest::newRow("menu Backward from Forward")
        << "01001" << cmd::MenuBackward << false << "00101" << adPrevious << wmWrap;
    QTest::newRow("menu Shuffle from Backward")
        << "00101" << cmd::MenuShuffle << false << "10001" << adRandom << wmWrap;
    QTest::newRow("menu Forward from none")
        << "00000" << cmd::MenuForward << false << "01000" << adNext << wmClampStop;
    QTest::newRow("menu Repeat 1 off")
        << "01011" << cmd::MenuRepeatOne << false << "01001" << adNext << wmWrap;
    QTest::newRow("menu Repeat on")
        << "01000" << cmd::MenuRepeat << false << "01001" << adNext << wmWrap;
}

// Loads the row's settings, builds the dialog, runs the command, and then checks three places: the
// stored settings, the player's auto direction and wrap mode, and the check marks on both the
// buttons and the tray menu.
void MainDialogCommandsTest::modeCommands() {
    QFETCH(QString, before);
    QFETCH(int, command);
    QFETCH(bool, click);
    QFETCH(QString, after);
    QFETCH(AdvanceDirection, direction);
    QFETCH(AdvanceWrap, wrap);

    const Modes start = ModesOf(before);
    // A reference into the rig's settings, which the dialog changes in place, so the checks after
    // the command read what the dialog wrote.
    TBinaryConfig& config = Rig->Config;
    config.Shuffle = start.shuffle;
    config.Forward = start.forward;
    config.Backward = start.backward;
    config.RepeatOne = start.repeatOne;
    config.Repeat = start.repeat;
    // The settings are set before Create, so the dialog is built from them.
    Rig->Create();

    // A click goes through the button, while Command dispatches by id and must report the id as
    // handled.
    if (click)
        Rig->Button(command)->click();
    else
        QVERIFY(Rig->Dialog->Command(command));

    const Modes expected = ModesOf(after);
    QCOMPARE(+config.Shuffle, expected.shuffle);
    QCOMPARE(+config.Forward, expected.forward);
    QCOMPARE(+config.Backward, expected.backward);
    QCOMPARE(+config.RepeatOne, expected.repeatOne);
    QCOMPARE(+config.Repeat, expected.repeat);
    QCOMPARE(Rig->Player.GetAutoDirection(), direction);
    QCOMPARE(Rig->Player.GetWrapMode(), wrap);

    // The toggles and the tray menu's marks show the settings.
    const struct {
        // Each mode has a button id, a tray menu id and the expected value. Both marks must agree
        // with the stored setting.
        int toggle, item, value;
    } mirrors[] = {
        {cmd::Shuffle, cmd::MenuShuffle, expected.shuffle},
        {cmd::Forward, cmd::MenuForward, expected.forward},
        {cmd::Backward, cmd::MenuBackward, expected.backward},
        {cmd::RepeatOne, cmd::MenuRepeatOne, expected.repeatOne},
        {cmd::Repeat, cmd::MenuRepeat, expected.repeat},
    };
    for (const auto& mirror : mirrors) {
        QCOMPARE(Rig->Checked(mirror.toggle), mirror.value != 0);
        QCOMPARE(FindMenuAction(Rig->Dialog->TrayMenu(), mirror.item)->isChecked(),
                 mirror.value != 0);
    }
}

// With the defaults, the playlist window is shown and the instruments window hidden. Each command
// therefore flips its own window: Disk to hidden, Instruments to shown, and the other window stays
// as it was.
void MainDialogCommandsTest::windowToggles_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("disk");
    QTest::addColumn<bool>("instruments");

    QTest::newRow("Disk toggle") << cmd::Disk << true << false << false;
    QTest::newRow("Instr. toggle") << cmd::Instr << true << true << true;
    QTest::newRow("Windows menu Disk") << cmd::WindowDisk << false << false << false;
    QTest::newRow("Windows menu Instruments") << cmd::WindowInstruments << false << true << true;
}

// Both the stored visibility and the toggle's check mark must follow the command, whichever path
// carried it.
void MainDialogCommandsTest::windowToggles() {
    QFETCH(int, command);
    QFETCH(bool, click);
    QFETCH(bool, disk);
    QFETCH(bool, instruments);

    Rig->Create(); // defaults: playlist shown, instruments hidden
    if (click)
        Rig->Button(command)->click();
    else
        QVERIFY(Rig->Dialog->Command(command));

    // The settings record is packed, so each field is read by value with unary + and compared as
    // an int.
    QCOMPARE(+Rig->Config.DiskVisible, disk ? 1 : 0);
    QCOMPARE(+Rig->Config.InstrVisible, instruments ? 1 : 0);
    QCOMPARE(Rig->Checked(cmd::Disk), disk);
    QCOMPARE(Rig->Checked(cmd::Instr), instruments);
}

// Builds every popup of the main menu and inverts every check mark first, so a correct result
// cannot come from the marks BuildMenu set. CheckModeItems must then set each of the seven mode
// and window items from the settings alone, and items whose id is not in the map are skipped.
void MainDialogCommandsTest::checkModeItemsMirrorsEverySetting() {
    TBinaryConfig config{};
    config.Shuffle = 0;
    config.RepeatOne = 1;
    config.Repeat = 0;
    config.Forward = 7; // any non-zero value counts as on
    config.Backward = 0;
    config.DiskVisible = 0;
    config.InstrVisible = 1;
    const std::map<int, bool> expected = {
        {cmd::MenuShuffle, false},      {cmd::MenuRepeatOne, true}, {cmd::MenuRepeat, false},
        {cmd::MenuForward, true},       {cmd::MenuBackward, false}, {cmd::WindowDisk, false},
        {cmd::WindowInstruments, true},
    };

    QWidget owner;
    int marked = 0;
    // Each popup is built and checked on its own; CheckModeItems is handed one menu at a time.
    for (const MenuPopupRow& popup : MnuMain()) {
        QMenu* menu = BuildMenu(popup.items, &owner, [](int) {});
        for (QAction* action : menu->actions())
            action->setChecked(!action->isChecked());
        TMainDialog::CheckModeItems(menu, config);
        for (QAction* action : menu->actions()) {
            const auto mirror = expected.find(action->data().toInt());
            if (mirror == expected.end())
                continue;
            QCOMPARE(action->isChecked(), mirror->second);
            ++marked;
        }
    }
    // Five play-mode items in Options and two in Windows. Seven matches means each expected item
    // was found and checked exactly once across all the popups.
    QCOMPARE(marked, 7);
    TMainDialog::CheckModeItems(nullptr, config); // no menu: nothing to do
}

// The tray and disk menus are named by a word, and the main menu's popups by their index as a
// string. Ids can repeat across menus with different texts, for example 1100 is "&Quit" in the
// tray and "E&xit" under Disk.
void MainDialogCommandsTest::menusShowTheirItemsInOrder_data() {
    QTest::addColumn<QString>("menu"); // "tray", "disk", or the main menu's popup position
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("MNU_TNA") << "tray"
                             << ""
                             << QStringList{"3100 &Show App",
                                            "-",
                                            "3101 &Next Title",
                                            "3102 &Previous Title",
                                            "3103 &Auto",
                                            "-",
                                            "3108 &Repeat",
                                            "3105 &Repeat 1",
                                            "-",
                                            "3104 &Shuffle",
                                            "3200 &Forward",
                                            "3201 &Backward",
                                            "-",
                                            "3106 &Preferences...",
                                            "3107 &Info...",
                                            "1100 &Quit"};
    QTest::newRow("MNU_MAIN 0") << "0"
                                << "&Disk"
                                << QStringList{
                                       "2104 &New/Open...", "2105 &Save", "2106 Save &As...",
                                       "1510 &Empty",       "-",          "1100 E&xit"};
    QTest::newRow("MNU_MAIN 1") << "1"
                                << "&Options"
                                << QStringList{
                                       "3108 &Repeat",  "3105 &Repeat 1", "-", "3104 &Shuffle",
                                       "3200 &Forward", "3201 &Backward", "-", "3106 &Preferences"};
    QTest::newRow("MNU_MAIN 2") << "2"
                                << "&Windows"
                                << QStringList{"1101 &Disk", "1102 &Instruments", "1104 &Pattern"};
    QTest::newRow("MNU_MAIN 3") << "3"
                                << "&Help"
                                << QStringList{"1103 &Help Topics", "-", "3107 &About..."};
    QTest::newRow("MNU_DISK") << "disk"
                              << ""
                              << QStringList{"2100 &Play",
                                             "-",
                                             "2101 &Add File...",
                                             "2102 &Delete",
                                             "-",
                                             "2104 &New/Open...",
                                             "2105 &Save",
                                             "2106 &Save As...",
                                             "1510 &Empty",
                                             "-",
                                             "4711 &Retrieve Module-Names"};
}

// The main menu's popup title is compared as well. The tray and disk menus have no title, so their
// title column is empty and unused.
void MainDialogCommandsTest::menusShowTheirItemsInOrder() {
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    // Checks the popup count before indexing with the row's "0" to "3", so every row's index is in
    // range.
    QCOMPARE(MnuMain().size(), std::size_t{4});
    if (menu == QLatin1String("tray")) {
        QCOMPARE(ShownItems(MnuTna()), items);
    } else if (menu == QLatin1String("disk")) {
        QCOMPARE(ShownItems(MnuDisk()), items);
    } else {
        const MenuPopupRow& popup = MnuMain()[menu.toUInt()];
        QCOMPARE(QString::fromUtf8(popup.text), title);
        QCOMPARE(ShownItems(popup.items), items);
    }
}

// The five states run from an empty playlist to a playing module. The image is Nothing whenever no
// module is loaded; a loaded module shows Small when stopped and Play when playing.
void MainDialogCommandsTest::transportStateFollowsEngine_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("steps");  // "<", ">" and the position slider
    QTest::addColumn<bool>("titles"); // "<<", ">>" and "=>"
    QTest::addColumn<int>("image");

    const int nothing = static_cast<int>(TrayIcon::Image::Nothing);
    QTest::newRow("empty playlist") << "empty" << false << false << false << false << nothing;
    QTest::newRow("titles, none loaded") << "listed" << false << false << false << true << nothing;
    QTest::newRow("load failed") << "failed" << false << false << false << true << nothing;
    QTest::newRow("loaded, stopped")
        << "stopped" << true << false << true << true << static_cast<int>(TrayIcon::Image::Small);
    QTest::newRow("playing") << "playing" << false << true << true << true
                             << static_cast<int>(TrayIcon::Image::Play);
}

// Builds each state step by step from the same rig. The display is refreshed by a direct
// UpdateModuleInfo call instead of a tick.
void MainDialogCommandsTest::transportStateFollowsEngine() {
    QFETCH(QString, state);
    QFETCH(bool, play);
    QFETCH(bool, stop);
    QFETCH(bool, steps);
    QFETCH(bool, titles);
    QFETCH(int, image);

    Rig->Create();
    // The rig's titles are the paths "/mods/<index>.mod", so the failed state makes title 0 fail
    // to load.
    if (state != QLatin1String("empty"))
        Rig->AddTitles(2);
    if (state == QLatin1String("failed"))
        Rig->Sound.FailLoad("/mods/0.mod");
    if (state == QLatin1String("failed") || state == QLatin1String("stopped") ||
        state == QLatin1String("playing"))
        Rig->Player.PlayAt(0);
    if (state == QLatin1String("stopped"))
        Rig->Player.Stop();
    // Updates the enabled states, default button and tray image without waiting for the timer.
    Rig->Dialog->UpdateModuleInfo();

    QCOMPARE(Rig->Button(cmd::Play)->isEnabled(), play);
    QCOMPARE(Rig->Button(cmd::Stop)->isEnabled(), stop);
    for (const int id : {cmd::StepBack, cmd::StepForward, cmd::PositionSlider})
        QCOMPARE(Rig->Dialog->Control(id)->isEnabled(), steps);
    for (const int id : {cmd::PreviousTitle, cmd::NextTitle, cmd::Auto})
        QCOMPARE(Rig->Dialog->Control(id)->isEnabled(), titles);
    // Stop is the default button only while playing; in every other state Play is the default,
    // even when Play is disabled.
    const bool playing = state == QLatin1String("playing");
    QCOMPARE(Rig->Button(cmd::Stop)->isDefault(), playing);
    QCOMPARE(Rig->Button(cmd::Play)->isDefault(), !playing);
    QCOMPARE(static_cast<int>(Rig->Tray.CurrentImage), image);
}

// The file name is the part after the last slash. The type is the text after the last dot of the
// whole path, not only of the file name, so "/my.mods/tune" gives "mods/tune"; with no dot
// anywhere it is "No type". The type keeps its case, as in "MOD".
void MainDialogCommandsTest::moduleInfoTexts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");

    QTest::newRow("plain") << "/mods/tune.xm"
                           << "tune.xm"
                           << "xm";
    QTest::newRow("no folder") << "tune.s3m"
                               << "tune.s3m"
                               << "s3m";
    QTest::newRow("no dot") << "/mods/tune"
                            << "tune"
                            << "No type";
    QTest::newRow("dot in a folder") << "/my.mods/tune"
                                     << "tune"
                                     << "mods/tune";
    QTest::newRow("last dot counts") << "/mods/a.b.MOD"
                                     << "a.b.MOD"
                                     << "MOD";
    QTest::newRow("UTF-8 name") << "/mods/k\xc3\xa4se.mod" << QString::fromUtf8("k\xc3\xa4se.mod")
                                << "mod";
}

// Loads one scripted module, stops it so the display shows the stopped module, then checks every
// field.
void MainDialogCommandsTest::moduleInfoTexts() {
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, type);

    Rig->Create();
    RecordingSoundLibrary::Module module;
    module.title = "Space \x84ventyr"; // code page 437: a-umlaut
    module.songLength = 24;
    module.numPatterns = 17;
    module.numChannels = 6;
    module.numInstruments = 15;
    // The module is scripted before the entry is added and played, so the load returns these
    // values.
    Rig->Sound.SetModule(path.toStdString(), module);
    Rig->Player.AddEntry(path.toStdString(), "listed");
    Rig->Player.PlayAt(0);
    Rig->Player.Stop();
    Rig->Dialog->UpdateModuleInfo();

    // The title bytes are converted from code page 437, so the field holds the UTF-8 text.
    QCOMPARE(Rig->Text(cmd::Title), QString::fromUtf8("Space \xc3\xa4ventyr"));
    QCOMPARE(Rig->Text(cmd::FileName), fileName);
    QCOMPARE(Rig->Text(cmd::Type), type);
    // The arrangement field is one-based over the song length: position 0 of 24 shows "1/24", and
    // the slider's maximum is 24 - 1 = 23.
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("1/24"));
    QCOMPARE(Rig->Text(cmd::Patterns), QStringLiteral("17"));
    QCOMPARE(Rig->Text(cmd::Channels), QStringLiteral("6"));
    QCOMPARE(Rig->Text(cmd::Instruments), QStringLiteral("15"));
    QCOMPARE(Rig->Slider(cmd::PositionSlider)->maximum(), 23);
}

// The display must fall back to "n/a", a zero slider and the Nothing image when a later title
// fails, not keep the earlier module's values.
void MainDialogCommandsTest::nothingLoadedShowsNotAvailable() {
    Rig->Create();
    // A module was shown, then the next title fails to load.
    Rig->AddTitles(2);
    PlayTitle(0);
    QCOMPARE(Rig->Text(cmd::Title), QStringLiteral("Tune 0"));
    Rig->Sound.FailLoad("/mods/1.mod");
    QVERIFY(Rig->Dialog->Command(cmd::NextTitle));
    Rig->Tick();

    // Covers every id from Title to Instruments, so all the information fields must read "n/a".
    for (int id = cmd::Title; id <= cmd::Instruments; ++id)
        QCOMPARE(Rig->Text(id), QStringLiteral("n/a"));
    QSlider* slider = Rig->Slider(cmd::PositionSlider);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(slider->maximum(), 0);
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("n/a"));
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Nothing);
}

// The tick shows position 7 as "8/24". Stop must keep that shown entry, and Play must restart the
// section there: the expected call starts at 7 and ends at 23, the song length 24 minus 1.
void MainDialogCommandsTest::stopThenPlayRestartsAtShownEntry() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    // The handle is kept to build the expected call text.
    const MIDASmodule module = Rig->Sound.LastModuleHandle();
    Rig->SetPlayStatus(7);
    Rig->Tick();

    QVERIFY(Rig->Dialog->Command(cmd::Stop));
    QVERIFY(!Rig->Player.HasState(psPlaying));
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("8/24"));
    QVERIFY(Rig->Dialog->Command(cmd::Play));

    QVERIFY(Rig->Player.HasState(psPlaying));
    QCOMPARE(Rig->CallsOf("MIDASplayModuleSection"),
             QStringList{QStringLiteral("MIDASplayModuleSection(%1,7,23,0,1)").arg(module)});
    QVERIFY(Rig->Button(cmd::Stop)->isDefault());
}

// The target is the position expected in the single jump call. At either end the step still sends
// a jump to the same position (23 stays 23, 0 stays 0); while stopped no jump is sent at all.
void MainDialogCommandsTest::steps_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("target"); // -1: no jump

    QTest::newRow(">") << true << 3 << cmd::StepForward << 4;
    QTest::newRow("> on the last entry") << true << 23 << cmd::StepForward << 23;
    QTest::newRow("<") << true << 3 << cmd::StepBack << 2;
    QTest::newRow("< on the first entry") << true << 0 << cmd::StepBack << 0;
    QTest::newRow("> while stopped") << false << 3 << cmd::StepForward << -1;
    QTest::newRow("< while stopped") << false << 3 << cmd::StepBack << -1;
}

void MainDialogCommandsTest::steps() {
    QFETCH(bool, playing);
    QFETCH(int, position);
    QFETCH(int, command);
    QFETCH(int, target);

    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    // Kept to build the expected jump call.
    const MIDASmodulePlayHandle play = Rig->Sound.LastPlayHandle();
    Rig->SetPlayStatus(position);
    Rig->Tick();
    // Stops after the tick, so position 3 is shown but nothing plays.
    if (!playing)
        Rig->Player.Stop();
    Rig->Sound.ClearCalls();

    QVERIFY(Rig->Dialog->Command(command));

    const QStringList jumps = Rig->CallsOf("MIDASsetPosition");
    if (target < 0)
        QVERIFY(jumps.isEmpty());
    else
        QCOMPARE(jumps,
                 QStringList{QStringLiteral("MIDASsetPosition(%1,%2)").arg(play).arg(target)});
}

// While stopped, moving the slider to 5 updates the field to "6/24" and the tray tip, but sends no
// call to the sound library at all.
void MainDialogCommandsTest::positionSliderWhileStoppedMovesOnlyTheDisplay() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    Rig->Dialog->Command(cmd::Stop);
    Rig->Sound.ClearCalls();

    Rig->Slider(cmd::PositionSlider)->setValue(5);

    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("6/24"));
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("Tune 0 - 6/24"));
    QVERIFY(Rig->Calls().isEmpty());
}

// The expected values show the slider running opposite to the volume: from 64, a page step up
// lowers the volume to 56, and the slider's maximum sets volume 0. While stopped, the new volume
// is only stored and is sent with the next Play; while playing it is sent at once.
void MainDialogCommandsTest::volumeSlider() {
    Rig->Config.Volume = 64;
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    Rig->Dialog->Command(cmd::Stop);
    QSlider* volume = Rig->Slider(cmd::VolumeSlider);

    // Stopped: the volume is kept and sent with the next Play.
    Rig->Sound.ClearCalls();
    volume->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(+Rig->Config.Volume, 56);
    QVERIFY(Rig->CallsOf("MIDASsetMusicVolume").isEmpty());
    Rig->Dialog->Command(cmd::Play);
    QCOMPARE(
        Rig->CallsOf("MIDASsetMusicVolume"),
        QStringList{QStringLiteral("MIDASsetMusicVolume(%1,56)").arg(Rig->Sound.LastPlayHandle())});

    // Playing: at once.
    Rig->Sound.ClearCalls();
    volume->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(+Rig->Config.Volume, 0);
    QCOMPARE(
        Rig->CallsOf("MIDASsetMusicVolume"),
        QStringList{QStringLiteral("MIDASsetMusicVolume(%1,0)").arg(Rig->Sound.LastPlayHandle())});
}

// Three titles in the list. Without a current title, ">>" picks the first (0) and "<<" the last
// (2). "=>" follows the default Forward order, and from the last title it wraps to 0 because
// Repeat is on by default.
void MainDialogCommandsTest::titleCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("current"); // -1: no current title
    QTest::addColumn<int>("expected");

    QTest::newRow(">> without a current title") << cmd::NextTitle << -1 << 0;
    QTest::newRow("Next Title") << cmd::MenuNextTitle << 1 << 2;
    QTest::newRow("<< without a current title") << cmd::PreviousTitle << -1 << 2;
    QTest::newRow("Previous Title") << cmd::MenuPreviousTitle << 1 << 0;
    QTest::newRow("=> goes forward by default") << cmd::Auto << 0 << 1;
    QTest::newRow("Auto wraps with Repeat") << cmd::MenuAuto << 2 << 0;
}

// Each title has its own scripted module, so the title, file name, tip and instrument list must
// all name the title the command chose.
void MainDialogCommandsTest::titleCommands() {
    QFETCH(int, command);
    QFETCH(int, current);
    QFETCH(int, expected);

    Rig->Create();
    Rig->AddTitles(3);
    for (int i = 0; i < 3; ++i) {
        RecordingSoundLibrary::Module module;
        module.title = "Tune " + std::to_string(i);
        module.songLength = 24;
        module.numInstruments = 2;
        module.instrumentNames = {"kick " + std::to_string(i), "snare " + std::to_string(i)};
        Rig->Sound.SetModule("/mods/" + std::to_string(i) + ".mod", module);
    }
    // The instruments dialog follows the player, so its list must show the new title's instruments
    // after the command.
    TInstrDialog instruments(Rig->Player);
    if (current >= 0)
        PlayTitle(current);

    QVERIFY(Rig->Dialog->Command(command));

    QCOMPARE(Rig->Player.GetCurrentIndex(), expected);
    QVERIFY(Rig->Player.HasState(psPlaying));
    QCOMPARE(Rig->Text(cmd::Title), QStringLiteral("Tune %1").arg(expected));
    QCOMPARE(Rig->Text(cmd::FileName), QStringLiteral("%1.mod").arg(expected));
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Play);
    QListWidget* list = instruments.InstrList();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("snare %1").arg(expected));
    list->setCurrentRow(1);
    // The next tick names the new title in the tip, though the position is 0 as before; the
    // command has shown the title already, so the instrument the user picked stays picked.
    Rig->Tick();
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("Tune %1 - 1/24").arg(expected));
    QCOMPARE(list->currentRow(), 1);
}

// With an empty list every title command still reports handled, but none loads a module, and the
// fields keep "n/a".
void MainDialogCommandsTest::titleCommandsOnEmptyPlaylistChangeNothing() {
    Rig->Create();
    for (const int id : {cmd::NextTitle, cmd::PreviousTitle, cmd::Auto, cmd::MenuNextTitle,
                         cmd::MenuPreviousTitle, cmd::MenuAuto})
        QVERIFY(Rig->Dialog->Command(id));

    QVERIFY(Rig->CallsOf("MIDASloadModule").isEmpty());
    for (int id = cmd::Title; id <= cmd::Instruments; ++id)
        QCOMPARE(Rig->Text(id), QStringLiteral("n/a"));
}

void MainDialogCommandsTest::tickAdvancesAtSongEndAndShowsNewTitle() {
    Rig->Create(); // Forward and Repeat are on by default
    Rig->AddTitles(2);
    RecordingSoundLibrary::Module first;
    first.title = "First";
    first.songLength = 12;
    first.numPatterns = 3;
    Rig->Sound.SetModule("/mods/0.mod", first);
    PlayTitle(1);
    // Position 23 of 24 shows "24/24", the last entry of the last title.
    Rig->SetPlayStatus(23);
    Rig->Tick();
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("24/24"));

    // The last title's song ends: the first title follows at the same tick.
    Rig->SetPlayStatus(0, 1);
    Rig->Tick();

    QCOMPARE(Rig->Player.GetCurrentIndex(), 0);
    QVERIFY(Rig->Player.HasState(psPlaying));
    // The first title is played over its whole song: entries 0 to 11, the song length 12 minus 1.
    QVERIFY(Rig->Called(
        QStringLiteral("MIDASplayModuleSection(%1,0,11,0,1)").arg(Rig->Sound.LastModuleHandle())));
    QCOMPARE(Rig->Text(cmd::Title), QStringLiteral("First"));
    QCOMPARE(Rig->Text(cmd::FileName), QStringLiteral("0.mod"));
    QCOMPARE(Rig->Text(cmd::Patterns), QStringLiteral("3"));
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("1/12"));
    QCOMPARE(Rig->Slider(cmd::PositionSlider)->maximum(), 11);
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("First - 1/12"));
}

// After a tick the slider, the one-based field (5 shows "6/24"), the tip and the dialog's record
// of the shown position must all follow the polled position.
void MainDialogCommandsTest::tickFollowsPositionInFieldAndTip() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("1/24"));
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("Tune 0 - 1/24"));

    Rig->SetPlayStatus(5);
    Rig->Tick();
    QCOMPARE(Rig->Slider(cmd::PositionSlider)->value(), 5);
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("6/24"));
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("Tune 0 - 6/24"));
    QCOMPARE(Rig->Dialog->LastShownPosition(), 5);
}

// Timer events with any other id are ignored: no library call, and the field keeps "1/24". The
// dialog's own id polls the play status exactly once and shows position 9 as "10/24".
void MainDialogCommandsTest::onlyTimer4711Ticks() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    Rig->SetPlayStatus(9);

    Rig->Dialog->EvTimer(kTimerId + 1);
    QVERIFY(Rig->Calls().isEmpty());
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("1/24"));

    Rig->Dialog->EvTimer(kTimerId);
    QCOMPARE(Rig->CallsOf("MIDASgetPlayStatus").size(), 1);
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("10/24"));
}

// Create starts a real timer, so waiting up to 5000 ms sees position 4 as "5/24". After
// CleanupWindow, 300 ms pass with no status poll.
void MainDialogCommandsTest::timerRunsFromSetupToCleanup() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    Rig->SetPlayStatus(4);

    QTRY_COMPARE_WITH_TIMEOUT(Rig->Text(cmd::Arrangement), QStringLiteral("5/24"), 5000);

    Rig->Dialog->CleanupWindow();
    Rig->Sound.ClearCalls();
    QTest::qWait(300);
    QVERIFY(Rig->CallsOf("MIDASgetPlayStatus").isEmpty());
}

// The rows give the index-to-value tables. Rate: 0→44100, 1→33075, 2→22050, 3→11025, 4→8000.
// Quality: 0→10, 1→9, 2→6, 3→5. Filter: 1→0, 2→1, 0→2. The damaged indexes fall back: quality 7
// sends 5, filter 9 sends 1, rate 9 sends 44100.
void MainDialogCommandsTest::applyOutputOptions_data() {
    QTest::addColumn<int>("mixRate");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("options"); // rate, mode, filter as sent

    QTest::newRow("defaults") << 0 << 0 << 1 << false << "44100,10,0";
    QTest::newRow("8Bit Mono, 8000 Hz, Less") << 4 << 3 << 2 << false << "8000,5,1";
    QTest::newRow("16Bit Mono, 22050 Hz, More") << 2 << 1 << 0 << false << "22050,9,2";
    QTest::newRow("8Bit Stereo, 33075 Hz while playing") << 1 << 2 << 0 << true << "33075,6,2";
    QTest::newRow("11025 Hz, damaged quality and filter") << 3 << 7 << 9 << false << "11025,5,1";
    QTest::newRow("damaged rate") << 9 << 0 << 1 << false << "44100,10,0";
}

void MainDialogCommandsTest::applyOutputOptions() {
    QFETCH(int, mixRate);
    QFETCH(int, quality);
    QFETCH(int, filter);
    QFETCH(bool, playing);
    QFETCH(QString, options);

    Rig->Create();
    if (playing) {
        Rig->AddTitles(1);
        PlayTitle(0);
    }
    Rig->Config.MixRateIndex = mixRate;
    Rig->Config.QualityIndex = quality;
    Rig->Config.FilterIndex = filter;
    // A known volume, so the expected resend after resuming can be written out.
    Rig->Config.Volume = 40;

    Rig->Dialog->ApplyOutputOptions();

    const QStringList values = options.split(QLatin1Char(','));
    QStringList expected;
    // While playing, output is suspended before the options are set. The three options are always
    // sent in the same order and followed by a resume. The volume is then sent again to the play
    // handle, and the player ends neither paused nor with its playing state changed.
    if (playing)
        expected << QStringLiteral("MIDASsuspend()");
    expected << QStringLiteral("MIDASsetOption(1,%1)").arg(values[0])
             << QStringLiteral("MIDASsetOption(2,%1)").arg(values[1])
             << QStringLiteral("MIDASsetOption(10,%1)").arg(values[2])
             << QStringLiteral("MIDASresume()");
    if (playing)
        expected << QStringLiteral("MIDASsetMusicVolume(%1,40)").arg(Rig->Sound.LastPlayHandle());
    QCOMPARE(Rig->Calls(), expected);
    QVERIFY(!Rig->Player.HasState(psPaused));
    QCOMPARE(Rig->Player.HasState(psPlaying), playing);
}

void MainDialogCommandsTest::quitEndsTheEventLoopWithZero() {
    Rig->Create();
    // A zero-delay shot runs the trigger once exec below has started, so the Quit action ends the
    // very loop that is being measured.
    QTimer::singleShot(0, Rig->Dialog.get(), [this] {
        // Both the tray menu's "&Quit" and a command by id end the loop.
        FindMenuAction(Rig->Dialog->TrayMenu(), cmd::Quit)->trigger();
    });
    QTimer bound; // ends the loop with 1 should the command fail to end it
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

// At set-up the tray icon is added once and shown with the Small image and the program's name as
// its tip. The refresh after set-up changes the image to Nothing but keeps the tip until a tick
// writes "n/a". CleanupWindow must hide the icon and delete it exactly once.
void MainDialogCommandsTest::trayIconFromSetupToCleanup() {
    Rig->Create(false);
    QCOMPARE(Rig->Tray.AddCount, 1);
    QVERIFY(Rig->Tray.Shown);
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Small);
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("vorkalin"));

    QCoreApplication::processEvents(); // the refresh after set-up
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Nothing);
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("vorkalin"));
    Rig->Tick();
    QCOMPARE(Rig->Tray.Tip, QStringLiteral("n/a"));

    // The tray's mouse reaches the dialog: the context menu pops up at the cursor.
    QVERIFY(Rig->Tray.OnContextMenu);
    // The menu must pop up at the point the tray reports. It is hidden afterwards so that it does
    // not stay open during cleanup.
    Rig->Tray.OnContextMenu(QPoint(40, 30));
    QTRY_VERIFY_WITH_TIMEOUT(Rig->Dialog->TrayMenu()->isVisible(), 5000);
    QCOMPARE(Rig->Dialog->TrayMenu()->pos(), QPoint(40, 30));
    Rig->Dialog->TrayMenu()->hide();

    Rig->Dialog->CleanupWindow();
    QVERIFY(!Rig->Tray.Shown);
    QCOMPARE(Rig->Tray.DeleteCount, 1);
}

// A loaded title shows Play while playing and Small while stopped. The checks after each tick show
// that the timer keeps whichever image the command set.
void MainDialogCommandsTest::playAndStopSwitchTheTrayImage() {
    Rig->Create();
    Rig->AddTitles(1);
    PlayTitle(0);
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Play);

    QVERIFY(Rig->Dialog->Command(cmd::Stop));
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Small);
    Rig->Tick();
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Small);

    QVERIFY(Rig->Dialog->Command(cmd::Play));
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Play);
    Rig->Tick();
    QCOMPARE(Rig->Tray.CurrentImage, TrayIcon::Image::Play);
}

// QTEST_MAIN supplies main, which creates the application object and runs every test slot.
// Including the .moc file is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainDialogCommandsTest)
#include "main_dialog_commands_test.moc"
