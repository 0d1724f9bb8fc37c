// The main dialog's layout and the behaviour of its controls under keyboard and mouse.

#include "main_dialog_rig.h"

#include "ui/menu_builder.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
namespace {

// The slider's handle as its style draws it.
struct SliderLook : QSlider {
    // Reads the handle rectangle that the slider's own style would paint, so tests can press on
    // the visible thumb or check where it sits. initStyleOption is protected in QSlider. Naming it
    // through this derived struct lets the member pointer be formed, and the pointer is then
    // applied to a plain QSlider.
    static QRect Handle(const QSlider* slider) {
        QStyleOptionSlider option;
        (slider->*(&SliderLook::initStyleOption))(&option);
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                               slider);
    }
};

} // namespace

// Each slot gets a fresh MainDialogRig from init and loses it in cleanup, so settings, player
// entries and recorded sound-library calls never carry over from one slot to the next.
class MainDialogLayoutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainDialogRig> Rig;

    // Shows the dialog as the active window, with title 0 of 24 entries loaded.
    void ShowWithTitle(bool playing) {
        // AddTitles gives title 0 its default 24 arrangement entries. Stopping after PlayAt leaves
        // the title loaded but not playing, and the Tick lets the dialog take in the player's
        // state before it is shown.
        Rig->Create();
        Rig->AddTitles(1);
        Rig->Player.PlayAt(0);
        if (!playing)
            Rig->Player.Stop();
        Rig->Tick();
        Rig->Dialog->show();
        Rig->Dialog->activateWindow();
        // Key clicks and Alt mnemonics in the keyboard tests go to the active window, so the
        // dialog must be active first.
        QVERIFY(QTest::qWaitForWindowActive(Rig->Dialog.get()));
        // Clearing here means later CallsOf checks see only the calls caused by the test's own
        // keys and clicks, not those made by starting play.
        Rig->Sound.ClearCalls();
    }

private Q_SLOTS:
    void init() { Rig = std::make_unique<MainDialogRig>(); }
    void cleanup() { Rig.reset(); }

    void controlsSitAtTheirRectangles_data();
    void controlsSitAtTheirRectangles();
    void fontsAndTexts();
    void buttonsAndToggles();
    void sliders();
    void volumeThumb_data();
    void volumeThumb();
    void firstRefreshReplacesResourceTexts();
    void trayMenuDefaultItem();
    void positionDragCountsAtRelease();
    void keyboardMovesCountAtOnce();
    void enterPressesTheDefaultButtonEscapeDoesNothing();
    void mnemonicsOfPlayAndStop();
};

// The pixel rectangles for the dialog font this machine gives (DejaVu Sans for "Verdana" at
// 8 points: 7 x 13 pixels per base unit), worked out by hand from the dialog table.
void MainDialogLayoutTest::controlsSitAtTheirRectangles_data() {
    // Each row pairs a control id with the pixel rectangle it must occupy. Under the dialog-unit
    // rule of 7/4 pixel across and 13/8 pixel down per unit, 8 units become 14 pixels across and
    // 13 down.
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("title") << cmd::Title << QRect(14, 13, 287, 26);
    QTest::newRow("file name") << cmd::FileName << QRect(84, 39, 77, 13);
    QTest::newRow("instruments") << cmd::Instruments << QRect(238, 78, 63, 13);
    QTest::newRow("position") << cmd::PositionSlider << QRect(14, 98, 287, 26);
    QTest::newRow("play") << cmd::Play << QRect(7, 137, 49, 23);
    QTest::newRow(">>") << cmd::NextTitle << QRect(273, 137, 35, 23);
    QTest::newRow("volume") << cmd::VolumeSlider << QRect(315, 7, 21, 143);
    QTest::newRow("disk") << cmd::Disk << QRect(385, 7, 70, 20);
    QTest::newRow("shuffle") << cmd::Shuffle << QRect(385, 137, 70, 20);
}

void MainDialogLayoutTest::controlsSitAtTheirRectangles() {
    QFETCH(int, id);
    QFETCH(QRect, pixels);
    Rig->Create();
    // The rectangles hold only for this font, so family and pixel size are checked first. Another
    // font then fails here, not as scattered geometry mismatches.
    const QFontInfo font(Rig->Dialog->font());
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.pixelSize(), 11);

    QCOMPARE(Rig->Dialog->Control(id)->geometry(), pixels);
    // The dialog's overall size is checked in every row, though it does not depend on the row.
    QCOMPARE(Rig->Dialog->size(), QSize(462, 187));
}

void MainDialogLayoutTest::fontsAndTexts() {
    // Without the refresh the labels still carry the table's texts, "The Title" and "#", which the
    // first refresh replaces with "n/a".
    Rig->Create(false);
    QLabel* title = qobject_cast<QLabel*>(Rig->Dialog->Control(cmd::Title));
    // "Times New Roman" as this machine has it: its metric twin, at most 28 pixels high.
    QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Liberation Serif"));
    QVERIFY(QFontMetrics(title->font()).height() <= 28);
    QVERIFY(QFontMetrics(title->font()).height() >= 24);
    QCOMPARE(QFontInfo(qobject_cast<QLabel*>(Rig->Dialog->Control(cmd::FileName))->font()).family(),
             QStringLiteral("DejaVu Sans"));

    // Every static of the table shows its text as written, with no markup and no wrapping.
    QStringList shown;
    // Every label must be plain text without wrapping, so angle brackets are never read as markup
    // and a long text stays on one line.
    for (QLabel* label : Rig->Dialog->findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->wordWrap());
        shown << label->text();
    }
    // Texts are checked for presence, not position, so the order in which findChildren returns
    // labels does not matter.
    for (const char* text : {"Filename:", "Type:", "Arr. Entries:", "Patterns:", "Channels:",
                             "Instruments:", "&Vol.", "The Title", "#"})
        QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    // The volume label has no control id, so it is found by its text.
    QLabel* volumeLabel = nullptr;
    for (QLabel* label : Rig->Dialog->findChildren<QLabel*>())
        if (label->text() == QLatin1String("&Vol."))
            volumeLabel = label;
    // The buddy link is what lets Alt+V move focus to the volume slider.
    QCOMPARE(volumeLabel->buddy(), Rig->Dialog->Control(cmd::VolumeSlider));
    QVERIFY(volumeLabel->alignment() & Qt::AlignHCenter);
}

void MainDialogLayoutTest::buttonsAndToggles() {
    Rig->Create();
    // The seven transport buttons show only a 16x16 icon. Their accessible name carries the text,
    // and none of them latches.
    const struct {
        int id;
        const char* name;
    } pushButtons[] = {
        {cmd::Play, "Play"},     {cmd::Stop, "Stop"},        {cmd::StepBack, "<"},
        {cmd::StepForward, ">"}, {cmd::PreviousTitle, "<<"}, {cmd::Auto, "=>"},
        {cmd::NextTitle, ">>"},
    };
    for (const auto& expected : pushButtons) {
        QPushButton* button = Rig->Button(expected.id);
        QVERIFY(button->text().isEmpty());
        QVERIFY2(!button->icon().isNull(), expected.name);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        QCOMPARE(button->accessibleName(), QString::fromUtf8(expected.name));
        QVERIFY(!button->isCheckable());
    }

    // The seven toggles keep mnemonic texts and are checkable. autoDefault is off so that a
    // focused toggle does not take the Enter key, which
    // enterPressesTheDefaultButtonEscapeDoesNothing relies on.
    const struct {
        int id;
        const char* text;
    } toggles[] = {
        {cmd::Disk, "&Disk"},       {cmd::Instr, "&Instr."},    {cmd::RepeatOne, "&Repeat 1"},
        {cmd::Repeat, "&Repeat"},   {cmd::Forward, "&Forward"}, {cmd::Backward, "&Backward"},
        {cmd::Shuffle, "&Shuffle"},
    };
    for (const auto& expected : toggles) {
        QPushButton* toggle = Rig->Button(expected.id);
        QCOMPARE(toggle->text(), QString::fromUtf8(expected.text));
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->autoDefault());
    }
    // The defaults: playlist shown, Repeat, Forward.
    QVERIFY(Rig->Checked(cmd::Disk) && !Rig->Checked(cmd::Instr));
    QVERIFY(Rig->Checked(cmd::Repeat) && !Rig->Checked(cmd::RepeatOne));
    QVERIFY(Rig->Checked(cmd::Forward) && !Rig->Checked(cmd::Backward) &&
            !Rig->Checked(cmd::Shuffle));

    // The three order toggles are one group: a mouse click on one releases the others.
    Rig->Dialog->show();
    // The click writes the settings record at once: Backward becomes 1 with no further
    // confirmation step.
    QTest::mouseClick(Rig->Button(cmd::Backward), Qt::LeftButton);
    QVERIFY(Rig->Checked(cmd::Backward) && !Rig->Checked(cmd::Forward));
    QCOMPARE(+Rig->Config.Backward, 1);
}

void MainDialogLayoutTest::sliders() {
    // The slider value is 64 minus the stored volume, so a volume of 40 must appear as 24.
    Rig->Config.Volume = 40;
    Rig->Create();
    QSlider* position = Rig->Slider(cmd::PositionSlider);
    QCOMPARE(position->orientation(), Qt::Horizontal);
    QCOMPARE(position->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(position->tickInterval(), 1);
    QCOMPARE(position->pageStep(), 1);
    QCOMPARE(position->singleStep(), 1);
    QCOMPARE(position->minimum(), 0);
    // With no title loaded, the position slider's range is 0 to 0.
    QCOMPARE(position->maximum(), 0);
    // With tracking off, a drag does not report a new value until the thumb is released, so
    // dragging does not command the player midway.
    QVERIFY(!position->hasTracking());

    QSlider* volume = Rig->Slider(cmd::VolumeSlider);
    QCOMPARE(volume->orientation(), Qt::Vertical);
    QCOMPARE(volume->tickPosition(), QSlider::NoTicks);
    QCOMPARE(volume->pageStep(), 8);
    QCOMPARE(volume->singleStep(), 1);
    QCOMPARE(volume->minimum(), 0);
    QCOMPARE(volume->maximum(), 64);
    QCOMPARE(volume->value(), 24);
    QVERIFY(!volume->hasTracking());
    QVERIFY(Rig->Calls().isEmpty()); // setting up the sliders commands nothing
}

void MainDialogLayoutTest::volumeThumb_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("atTop");
    // Rows for both ends of the range: volume 64 must put the handle's centre in the top quarter
    // of the slider, volume 0 in the bottom quarter.
    QTest::newRow("full volume at the top") << 64 << true;
    QTest::newRow("silence at the bottom") << 0 << false;
}

void MainDialogLayoutTest::volumeThumb() {
    QFETCH(int, volume);
    QFETCH(bool, atTop);
    Rig->Config.Volume = volume;
    Rig->Create();
    Rig->Dialog->show();
    QSlider* slider = Rig->Slider(cmd::VolumeSlider);

    // The handle is read after show, so the style places it in a slider that has its real height.
    const QRect handle = SliderLook::Handle(slider);
    if (atTop)
        QVERIFY2(handle.center().y() < slider->height() / 4,
                 qPrintable(QString::number(handle.y())));
    else
        QVERIFY2(handle.center().y() > slider->height() * 3 / 4,
                 qPrintable(QString::number(handle.y())));

    // The Up key moves the thumb up, towards full volume.
    slider->setFocus();
    // From full volume, Down must store 63; from silence, Up must store 1. The key direction
    // therefore matches the thumb's direction on screen.
    QTest::keyClick(slider, atTop ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(+Rig->Config.Volume, atTop ? 63 : 1);
}

void MainDialogLayoutTest::firstRefreshReplacesResourceTexts() {
    Rig->Create(false);
    QCOMPARE(Rig->Text(cmd::Title), QStringLiteral("The Title"));
    // The loop relies on the ids from FileName through Instruments being consecutive.
    for (int id = cmd::FileName; id <= cmd::Instruments; ++id)
        QCOMPARE(Rig->Text(id), QStringLiteral("#"));

    // Processing events runs the refresh queued by SetupWindow. With no title loaded, every field
    // from Title to Instruments then reads "n/a".
    QCoreApplication::processEvents();
    for (int id = cmd::Title; id <= cmd::Instruments; ++id)
        QCOMPARE(Rig->Text(id), QStringLiteral("n/a"));
}

void MainDialogLayoutTest::trayMenuDefaultItem() {
    Rig->Create();
    QMenu* menu = Rig->Dialog->TrayMenu();
    QVERIFY(menu->defaultAction() != nullptr);
    // The menu's default action carries its command id in data(), and it must be ShowApp.
    QCOMPARE(menu->defaultAction()->data().toInt(), cmd::ShowApp);
    QCOMPARE(menu->defaultAction()->text(), QStringLiteral("&Show App"));
}

void MainDialogLayoutTest::positionDragCountsAtRelease() {
    ShowWithTitle(true);
    const MIDASmodulePlayHandle play = Rig->Sound.LastPlayHandle();
    QSlider* slider = Rig->Slider(cmd::PositionSlider);
    // The press starts on the thumb's centre, so it grabs the thumb rather than paging. The target
    // is three quarters along the slider.
    const QPoint grip = SliderLook::Handle(slider).center();
    const QPoint target(slider->width() * 3 / 4, grip.y());

    QTest::mousePress(slider, Qt::LeftButton, {}, grip);
    // The move halfway gives an intermediate step, as a real drag has.
    QTest::mouseMove(slider, QPoint((grip.x() + target.x()) / 2, grip.y()));
    QTest::mouseMove(slider, target);
    QVERIFY(slider->isSliderDown());
    QVERIFY(slider->sliderPosition() > 0);
    // A tick during the drag leaves the thumb with the user.
    Rig->SetPlayStatus(1);
    Rig->Tick();
    QCOMPARE(Rig->Text(cmd::Arrangement), QStringLiteral("2/24"));
    QVERIFY(Rig->CallsOf("MIDASsetPosition").isEmpty());
    const int chosen = slider->sliderPosition();
    // A value above 1 shows that the thumb was not pulled back to the ticked position 1.
    QVERIFY(chosen > 1);

    // Only the release sends a seek: one MIDASsetPosition with the play handle and the position
    // the thumb held.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, target);
    QCOMPARE(Rig->CallsOf("MIDASsetPosition"),
             QStringList{QStringLiteral("MIDASsetPosition(%1,%2)").arg(play).arg(chosen)});
}

void MainDialogLayoutTest::keyboardMovesCountAtOnce() {
    ShowWithTitle(true);
    const MIDASmodulePlayHandle play = Rig->Sound.LastPlayHandle();
    QSlider* slider = Rig->Slider(cmd::PositionSlider);
    slider->setFocus();

    // Keys commit immediately even without tracking. Right steps from 0 to 1, and End jumps to 23,
    // the last of the 24 entries. Each key yields one MIDASsetPosition.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(Rig->CallsOf("MIDASsetPosition"),
             (QStringList{QStringLiteral("MIDASsetPosition(%1,1)").arg(play),
                          QStringLiteral("MIDASsetPosition(%1,23)").arg(play)}));
}

void MainDialogLayoutTest::enterPressesTheDefaultButtonEscapeDoesNothing() {
    ShowWithTitle(false);
    QSlider* volume = Rig->Slider(cmd::VolumeSlider);
    volume->setFocus();

    // With focus on the volume slider, Return presses the default button, which starts play when
    // stopped. Keypad Enter presses it again and stops play.
    QTest::keyClick(volume, Qt::Key_Return);
    QVERIFY(Rig->Player.HasState(psPlaying));
    QTest::keyClick(volume, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!Rig->Player.HasState(psPlaying));

    // Enter on a focused toggle or push button still goes to the default button.
    Rig->Button(cmd::Repeat)->setFocus();
    // Return on the Repeat toggle also goes to the default button: play starts, and Repeat keeps
    // its default of 1, so the toggle was not flipped.
    QTest::keyClick(Rig->Button(cmd::Repeat), Qt::Key_Return);
    QVERIFY(Rig->Player.HasState(psPlaying));
    QCOMPARE(+Rig->Config.Repeat, 1);
    Rig->Button(cmd::StepForward)->setFocus();
    // The same holds on the step-forward button: play stops and no seek is recorded, so
    // step-forward itself did not act.
    QTest::keyClick(Rig->Button(cmd::StepForward), Qt::Key_Return);
    QVERIFY(!Rig->Player.HasState(psPlaying));
    QVERIFY(Rig->CallsOf("MIDASsetPosition").isEmpty());

    // Escape must leave the dialog visible.
    QTest::keyClick(volume, Qt::Key_Escape);
    QVERIFY(Rig->Dialog->isVisible());
}

void MainDialogLayoutTest::mnemonicsOfPlayAndStop() {
    ShowWithTitle(false);
    // Alt+P must reach Play and Alt+S must reach Stop. Each result is polled for up to five
    // seconds.
    QTest::keyClick(Rig->Dialog.get(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Rig->Player.HasState(psPlaying), 5000);
    QTest::keyClick(Rig->Dialog.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!Rig->Player.HasState(psPlaying), 5000);
    // "&Shuffle" also uses S, so its setting staying 0 shows that Alt+S went to Stop.
    QCOMPARE(+Rig->Config.Shuffle, 0);
}

QTEST_MAIN(MainDialogLayoutTest)
#include "main_dialog_layout_test.moc"
