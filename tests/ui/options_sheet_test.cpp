// The Options sheet: its pages, the values they show and store, and the main dialog's command
// that opens it and hands the output options to the sound library.

#include "main_dialog_rig.h"
#include "modal_window.h"

#include "resources/dialog_tables.h"
#include "sound/openmpt_sound_library.h"
#include "ui/auxiliary/tmidas_page.h"
#include "ui/auxiliary/toptions_sheet.h"
#include "ui/auxiliary/tpref_page.h"
#include "ui/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <memory>

// Settings fields are read by value (+field): the record is packed.
namespace {

// Reads the settings field behind a preference check box id, and returns -1 for any other id. The
// unary plus copies the packed field into an int.
int PrefField(const TBinaryConfig& config, int id) {
    switch (id) {
    case 105:
        return +config.LoadNamesOnSelection;
    case 106:
        return +config.WarnOnBadFile;
    case 107:
        return +config.MinimizeToTray;
    case 101:
        return +config.ShowSplash;
    default:
        return -1;
    }
}

// Writes the settings field behind a preference check box id. ShowSplash is an 8-bit field, so the
// value is narrowed for it, and unknown ids are ignored.
void SetPrefField(TBinaryConfig& config, int id, int value) {
    switch (id) {
    case 105:
        config.LoadNamesOnSelection = value;
        break;
    case 106:
        config.WarnOnBadFile = value;
        break;
    case 107:
        config.MinimizeToTray = value;
        break;
    case 101:
        config.ShowSplash = static_cast<std::uint8_t>(value);
        break;
    default:
        break;
    }
}

// Lists a combo box's item texts in order, so whole lists compare in one step.
QStringList ItemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QPushButton* SheetButton(TOptionsSheet* sheet, QDialogButtonBox::StandardButton which) {
    return sheet->Buttons()->button(which);
}

} // namespace

// Every slot starts with a fresh rig whose dialog already exists, so the Preferences command can
// be sent, and the recorded calls start empty.
class OptionsSheetTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainDialogRig> Rig;

    // Builds a sheet over the rig's player and settings and shows it without a modal loop. A test
    // can then click in it directly and read the settings afterwards. The caller owns the returned
    // sheet.
    std::unique_ptr<TOptionsSheet> ShownSheet() {
        auto sheet = std::make_unique<TOptionsSheet>(Rig->Player, Rig->Config);
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void init() {
        Rig = std::make_unique<MainDialogRig>();
        Rig->Create();
    }
    void cleanup() { Rig.reset(); }

    void sheetHasTwoPagesOkAndCancel();
    void sheetHoldsTheLargerPage();
    void controlsSitAtTheirRectangles_data();
    void controlsSitAtTheirRectangles();
    void pageTexts();
    void preferencesShownAndStored_data();
    void preferencesShownAndStored();
    void soundOptionsShownAndStored_data();
    void soundOptionsShownAndStored();
    void versionLineIsAskedWhenThePageFirstShows();
    void versionLineFitsAndItsTipNamesTheOutput_data();
    void versionLineFitsAndItsTipNamesTheOutput();
    void okAfterOnlyPreferencesResendsStoredOptions();
    void okAfterSoundPageSendsNewOptions();
    void cancelStoresNothingAndCallsNothing_data();
    void cancelStoresNothingAndCallsNothing();
};

void OptionsSheetTest::sheetHasTwoPagesOkAndCancel() {
    auto sheet = ShownSheet();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Options"));
    // Preferences is page 0 and is current on open; MIDAS Subsystem is page 1.
    QCOMPARE(sheet->Tabs()->count(), 2);
    QCOMPARE(sheet->Tabs()->tabText(0), QStringLiteral("Preferences"));
    QCOMPARE(sheet->Tabs()->tabText(1), QStringLiteral("MIDAS Subsystem"));
    QCOMPARE(sheet->Tabs()->currentIndex(), 0);
    QCOMPARE(sheet->Tabs()->widget(0), static_cast<QWidget*>(sheet->PrefPage()));
    QCOMPARE(sheet->Tabs()->widget(1), static_cast<QWidget*>(sheet->MidasPage()));

    const QList<QAbstractButton*> buttons = sheet->Buttons()->buttons();
    // Exactly two buttons, OK and Cancel, and no context-help button in the title bar.
    QCOMPARE(buttons.size(), 2);
    QVERIFY(SheetButton(sheet.get(), QDialogButtonBox::Ok) != nullptr);
    QVERIFY(SheetButton(sheet.get(), QDialogButtonBox::Cancel) != nullptr);
    QVERIFY(!sheet->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

void OptionsSheetTest::sheetHoldsTheLargerPage() {
    auto sheet = ShownSheet();
    // Both tables are converted with Dlg2's font, and each page must be at least the larger of the
    // two sizes.
    const DialogUnits units(DialogFont(Dlg2()));
    const QSize larger =
        units.Size(Dlg2().width, Dlg2().height).expandedTo(units.Size(Dlg3().width, Dlg3().height));
    const QSize before = sheet->size();

    // Switching 0, 1, 0 checks that showing a page neither leaves it below that size nor resizes
    // the sheet.
    for (const int tab : {0, 1, 0}) {
        sheet->Tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QWidget* page = sheet->Tabs()->currentWidget();
        QVERIFY2(
            page->width() >= larger.width() && page->height() >= larger.height(),
            qPrintable(
                QStringLiteral("tab %1 is %2x%3").arg(tab).arg(page->width()).arg(page->height())));
        QCOMPARE(sheet->size(), before);
    }
}

void OptionsSheetTest::controlsSitAtTheirRectangles_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("Preferences (DLG_3)") << 0;
    QTest::newRow("MIDAS Subsystem (DLG_2)") << 1;
}

void OptionsSheetTest::controlsSitAtTheirRectangles() {
    QFETCH(int, page);
    auto sheet = ShownSheet();
    sheet->Tabs()->setCurrentIndex(page);
    // Page 0 is built from Dlg3 and page 1 from Dlg2.
    const DialogTable& table = page == 0 ? Dlg3() : Dlg2();
    QWidget* widget = sheet->Tabs()->widget(page);
    // The unit conversion below holds only for this font: Verdana's resolved family at 11 pixels.
    QCOMPARE(widget->font().family(), QFont(QStringLiteral("Verdana")).family());
    QCOMPARE(widget->font().pixelSize(), 11);
    const DialogUnits units(widget->font());

    int groupBoxes = 0;
    for (const ControlRow& row : table.controls) {
        const QRect rect = units.Rect(row.x, row.y, row.w, row.h);
        // Group boxes have no id to look up, so each is matched by title and rectangle together
        // and then counted.
        if (row.kind == ControlKind::GroupBox) {
            const QList<QGroupBox*> boxes = widget->findChildren<QGroupBox*>();
            const bool found = std::any_of(boxes.begin(), boxes.end(), [&](QGroupBox* box) {
                return box->title() == QString::fromUtf8(row.text) && box->geometry() == rect;
            });
            QVERIFY2(found, row.text);
            ++groupBoxes;
            continue;
        }
        // Rows with a negative id are not looked up.
        if (row.id < 0)
            continue;
        // Controls are found by object name, which holds the decimal id.
        auto* control = widget->findChild<QWidget*>(QString::number(row.id));
        QVERIFY2(control != nullptr, qPrintable(QString::number(row.id)));
        QCOMPARE(control->pos(), rect.topLeft());
        QCOMPARE(control->width(), rect.width());
        // A closed drop-down list is as high as its style makes it.
        if (row.kind != ControlKind::ComboBox)
            QCOMPARE(control->height(), rect.height());
    }
    // Dlg3 must yield two group boxes and Dlg2 three.
    QCOMPARE(groupBoxes, page == 0 ? 2 : 3);
}

void OptionsSheetTest::pageTexts() {
    auto sheet = ShownSheet();
    sheet->Tabs()->setCurrentIndex(1);
    const TPrefPage* pref = sheet->PrefPage();
    QCOMPARE(pref->CheckBox(105)->text(), QStringLiteral("&Load module-names on selection"));
    QCOMPARE(pref->CheckBox(106)->text(), QStringLiteral("&Warn on bad file"));
    QCOMPARE(pref->CheckBox(107)->text(), QStringLiteral("&Minimize to TNA"));
    QCOMPARE(pref->CheckBox(101)->text(), QStringLiteral("Show splash-window on startup"));

    const TMIDASPage* midas = sheet->MidasPage();
    // The quality, mix rate and filter lists, in the order whose indices the settings store.
    QCOMPARE(ItemsOf(midas->ComboBox(100)),
             QStringList({"16Bit Stereo", "16Bit Mono", "8Bit Stereo", "8Bit Mono"}));
    QCOMPARE(ItemsOf(midas->ComboBox(101)),
             QStringList({"44100 Hz", "33075 Hz", "22050 Hz", "11025 Hz", "8000 Hz"}));
    QCOMPARE(ItemsOf(midas->ComboBox(102)), QStringList({"More", "None", "Less"}));

    // Each label names its list, and its mnemonic reaches it.
    QStringList labels;
    // Only labels with a buddy are collected. Each is recorded as text=buddy name and the list is
    // sorted, so findChildren's order does not matter.
    for (const QLabel* label : midas->findChildren<QLabel*>()) {
        if (label->buddy() == nullptr)
            continue;
        labels << label->text() + QLatin1Char('=') + label->buddy()->objectName();
        QVERIFY(label->alignment().testFlag(Qt::AlignRight));
    }
    labels.sort();
    QCOMPARE(labels, QStringList({"&Filter:=102", "&Mixrate:=101", "&Quality:=100"}));
}

void OptionsSheetTest::preferencesShownAndStored_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("stored");

    // Three rows per box: 0, 1 and 7. Any non-zero value must show checked and be stored back as
    // 1.
    for (const int id : {105, 106, 107, 101}) {
        QTest::addRow("box %d off", id) << id << 0;
        QTest::addRow("box %d on", id) << id << 1;
        QTest::addRow("box %d any non-zero value", id) << id << 7;
    }
}

void OptionsSheetTest::preferencesShownAndStored() {
    QFETCH(int, id);
    QFETCH(int, stored);
    // All four fields start at 0, so after the click any other non-zero field would show that the
    // clicked box leaked into it.
    for (const int other : {105, 106, 107, 101})
        SetPrefField(Rig->Config, other, 0);
    SetPrefField(Rig->Config, id, stored);
    // The copy keeps the sound indices for the final checks.
    const TBinaryConfig before = Rig->Config;

    auto sheet = ShownSheet();
    QCheckBox* box = sheet->PrefPage()->CheckBox(id);
    QCOMPARE(box->isChecked(), stored != 0);

    // OK unchanged: every field keeps its meaning, a non-zero value becomes 1.
    QTest::mouseClick(SheetButton(sheet.get(), QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    // Worked case: a stored 7 shows checked and OK stores 1; the second sheet's click then
    // unchecks the box and OK stores 0.
    QCOMPARE(PrefField(Rig->Config, id), stored != 0 ? 1 : 0);

    // Clicked: the field turns over; the other fields stay.
    auto again = ShownSheet();
    QTest::mouseClick(again->PrefPage()->CheckBox(id), Qt::LeftButton);
    QCOMPARE(again->PrefPage()->CheckBox(id)->isChecked(), stored == 0);
    QTest::mouseClick(SheetButton(again.get(), QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(PrefField(Rig->Config, id), stored == 0 ? 1 : 0);
    for (const int other : {105, 106, 107, 101})
        if (other != id)
            QCOMPARE(PrefField(Rig->Config, other), 0);
    // OK without visiting the sound page keeps all three sound indices.
    QCOMPARE(+Rig->Config.QualityIndex, +before.QualityIndex);
    QCOMPARE(+Rig->Config.MixRateIndex, +before.MixRateIndex);
    QCOMPARE(+Rig->Config.FilterIndex, +before.FilterIndex);
}

void OptionsSheetTest::soundOptionsShownAndStored_data() {
    QTest::addColumn<QList<int>>("stored"); // quality, rate, filter
    QTest::addColumn<QStringList>("shown"); // the lists' texts
    QTest::addColumn<QList<int>>("picked"); // -1: left as shown
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("defaults, kept")
        << QList<int>{0, 0, 1} << QStringList{"16Bit Stereo", "44100 Hz", "None"}
        << QList<int>{-1, -1, -1} << QList<int>{0, 0, 1};
    QTest::newRow("defaults to 8Bit Mono, 8000 Hz, Less")
        << QList<int>{0, 0, 1} << QStringList{"16Bit Stereo", "44100 Hz", "None"}
        << QList<int>{3, 4, 2} << QList<int>{3, 4, 2};
    QTest::newRow("16Bit Mono, 33075 Hz, More kept")
        << QList<int>{1, 1, 0} << QStringList{"16Bit Mono", "33075 Hz", "More"}
        << QList<int>{-1, -1, -1} << QList<int>{1, 1, 0};
    QTest::newRow("8Bit Stereo, 22050 Hz to 11025 Hz only")
        << QList<int>{2, 2, 2} << QStringList{"8Bit Stereo", "22050 Hz", "Less"}
        << QList<int>{-1, 3, -1} << QList<int>{2, 3, 2};
    // Indices 9 and 5 lie past the four quality and three filter items, so those lists show empty
    // text. Picking 0 and 1 stores valid values, while the rate stays 0.
    QTest::newRow("damaged quality and filter show nothing until picked")
        << QList<int>{9, 0, 5} << QStringList{"", "44100 Hz", ""} << QList<int>{0, -1, 1}
        << QList<int>{0, 0, 1};
}

void OptionsSheetTest::soundOptionsShownAndStored() {
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, picked);
    QFETCH(QList<int>, expected);
    Rig->Config.QualityIndex = stored[0];
    Rig->Config.MixRateIndex = stored[1];
    Rig->Config.FilterIndex = stored[2];
    // A preference set before the sheet opens, checked afterwards to show that OK on the sound
    // page keeps it.
    Rig->Config.WarnOnBadFile = 1;

    auto sheet = ShownSheet();
    sheet->Tabs()->setCurrentIndex(1);
    const int ids[] = {100, 101, 102};
    for (int i = 0; i < 3; ++i) {
        QComboBox* combo = sheet->MidasPage()->ComboBox(ids[i]);
        QCOMPARE(combo->currentText(), shown[i]);
        // A pick of -1 leaves the list as it was shown.
        if (picked[i] >= 0)
            combo->setCurrentIndex(picked[i]);
    }
    QTest::mouseClick(SheetButton(sheet.get(), QDialogButtonBox::Ok), Qt::LeftButton);

    QCOMPARE(+Rig->Config.QualityIndex, expected[0]);
    QCOMPARE(+Rig->Config.MixRateIndex, expected[1]);
    QCOMPARE(+Rig->Config.FilterIndex, expected[2]);
    QCOMPARE(+Rig->Config.WarnOnBadFile, 1);
}

// The version is fetched only when page 1 first shows, not when the sheet opens.
void OptionsSheetTest::versionLineIsAskedWhenThePageFirstShows() {
    auto sheet = ShownSheet();
    QVERIFY(Rig->CallsOf(QStringLiteral("MIDASgetVersionString")).isEmpty());
    QVERIFY(!sheet->MidasPage()->IsSetUp());

    sheet->Tabs()->setCurrentIndex(1);
    // The label joins "MIDAS library V" with whatever the recording library returns for
    // MIDASgetVersionString.
    QCOMPARE(sheet->MidasPage()->VersionText()->text(),
             QStringLiteral("MIDAS library Vrecording sound library"));
    const QList<QLabel*> labels = sheet->MidasPage()->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("This compilation works with the following "
                                               "version of the MIDAS library:");
    }));

    // Shown again, the page is not set up again.
    sheet->Tabs()->setCurrentIndex(0);
    sheet->Tabs()->setCurrentIndex(1);
    // Showing the page a second time makes no further call, so there is exactly one in total.
    QCOMPARE(Rig->CallsOf(QStringLiteral("MIDASgetVersionString")).size(), 1);
}

void OptionsSheetTest::versionLineFitsAndItsTipNamesTheOutput_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("output");
    // One row takes the version strings of the sound library in use; the other uses longer numbers
    // to test that the label is wide enough.
    OpenMptSoundLibrary library;
    QTest::newRow("libraries in use") << QString::fromStdString(library.MIDASgetVersionString())
                                      << QString::fromStdString(library.GetOutputVersionString());
    QTest::newRow("longer version numbers")
        << QStringLiteral("1.1 (libopenmpt 0.12.10)") << QStringLiteral("SDL 2.30.10");
}

// The whole line shows in the font the page obtained, within the static's width; the output's
// version is in its tooltip.
void OptionsSheetTest::versionLineFitsAndItsTipNamesTheOutput() {
    QFETCH(QString, version);
    QFETCH(QString, output);
    // Both strings are scripted before the sheet opens, since the page asks for them when it first
    // shows.
    Rig->Sound.SetVersionStrings(version.toStdString(), output.toStdString());
    auto sheet = ShownSheet();
    sheet->Tabs()->setCurrentIndex(1);

    const QLabel* label = sheet->MidasPage()->VersionText();
    QCOMPARE(label->text(), QStringLiteral("MIDAS library V") + version);
    // The text's width in the label's own font must fit within the label, so no part of the
    // version is clipped.
    const int shown = QFontMetrics(label->font()).horizontalAdvance(label->text());
    QVERIFY2(shown <= label->width(),
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(shown).arg(label->width())));
    QCOMPARE(label->toolTip(), QStringLiteral("Sound output: ") + output);
    QVERIFY(label->toolTip().contains(QStringLiteral("SDL ")));
}

void OptionsSheetTest::okAfterOnlyPreferencesResendsStoredOptions() {
    // The stored options are rate index 2 (22050 Hz), quality 1 and filter 0, with volume 40.
    Rig->Config.MixRateIndex = 2;
    Rig->Config.QualityIndex = 1;
    Rig->Config.FilterIndex = 0;
    Rig->Config.Volume = 40;
    Rig->Config.MinimizeToTray = 0;

    QString title;
    bool soundPageSetUp = true;
    // Command runs the sheet modally and returns once it closes. The clicks are therefore queued
    // through OnNextModal before the command, and their results are captured into locals.
    OnNextModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<TOptionsSheet*>(modal);
        if (sheet == nullptr) {
            modal->close(); // not the sheet: the comparisons below fail
            return;
        }
        title = sheet->windowTitle();
        // Only the Minimize box is clicked; the sound page is never shown.
        QTest::mouseClick(sheet->PrefPage()->CheckBox(107), Qt::LeftButton);
        soundPageSetUp = sheet->MidasPage()->IsSetUp();
        QTest::mouseClick(SheetButton(sheet, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY(Rig->Dialog->Command(cmd::Preferences));

    QCOMPARE(title, QStringLiteral("Options"));
    // The sound page was never set up, so no version call appears below.
    QVERIFY(!soundPageSetUp);
    QCOMPARE(+Rig->Config.MinimizeToTray, 1);
    QCOMPARE(+Rig->Config.MixRateIndex, 2);
    QCOMPARE(+Rig->Config.QualityIndex, 1);
    QCOMPARE(+Rig->Config.FilterIndex, 0);
    // The stored options go out again unchanged, with rate index 2 sent as 22050, followed by a
    // resume. No volume call appears.
    QCOMPARE(Rig->Calls(), QStringList({"MIDASsetOption(1,22050)", "MIDASsetOption(2,9)",
                                        "MIDASsetOption(10,2)", "MIDASresume()"}));
}

void OptionsSheetTest::okAfterSoundPageSendsNewOptions() {
    // A title is started and ticked so that OK has a running play to send the volume to.
    Rig->AddTitles(1);
    Rig->Player.PlayAt(0);
    Rig->Tick();
    // The volume is set after play starts, so the final MIDASsetMusicVolume shows that OK sends
    // the stored 40 to the current play.
    Rig->Config.Volume = 40;
    Rig->Sound.ClearCalls();

    OnNextModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<TOptionsSheet*>(modal);
        if (sheet == nullptr) {
            modal->close(); // not the sheet: the comparisons below fail
            return;
        }
        // Visiting page 1 asks for the version, so that call heads the list.
        sheet->Tabs()->setCurrentIndex(1);
        sheet->MidasPage()->ComboBox(100)->setCurrentIndex(3);
        sheet->MidasPage()->ComboBox(101)->setCurrentIndex(4);
        sheet->MidasPage()->ComboBox(102)->setCurrentIndex(2);
        QTest::mouseClick(SheetButton(sheet, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    Rig->Dialog->Command(cmd::Preferences);

    // The expected order is the version, a suspend, the three new options (rate index 4 sent as
    // 8000), a resume, and then the volume for the running play. Afterwards play goes on, not
    // paused.
    QCOMPARE(Rig->Calls(),
             QStringList(
                 {"MIDASgetVersionString()", "MIDASsuspend()", "MIDASsetOption(1,8000)",
                  "MIDASsetOption(2,5)", "MIDASsetOption(10,1)", "MIDASresume()",
                  QStringLiteral("MIDASsetMusicVolume(%1,40)").arg(Rig->Sound.LastPlayHandle())}));
    QVERIFY(Rig->Player.HasState(psPlaying));
    QVERIFY(!Rig->Player.HasState(psPaused));
}

void OptionsSheetTest::cancelStoresNothingAndCallsNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("visitSoundPage");
    // Three ways of rejecting, each with and without a visit to the sound page, make six rows.
    for (const char* how : {"Cancel", "Escape", "close"}) {
        QTest::addRow("%s on Preferences", how) << QString::fromLatin1(how) << false;
        QTest::addRow("%s after MIDAS Subsystem", how) << QString::fromLatin1(how) << true;
    }
}

void OptionsSheetTest::cancelStoresNothingAndCallsNothing() {
    QFETCH(QString, how);
    QFETCH(bool, visitSoundPage);
    TBinaryConfig before;
    // The record is copied and compared byte by byte, so every field must stay unchanged,
    // including those no other check names.
    std::memcpy(&before, &Rig->Config, sizeof before);

    int result = -1;
    OnNextModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<TOptionsSheet*>(modal);
        if (sheet == nullptr) {
            modal->close(); // not the sheet: the comparisons below fail
            return;
        }
        // All four boxes are flipped, and on sound-page rows all three lists change, so any store
        // on reject would show in the comparison.
        for (const int id : {105, 106, 107, 101})
            QTest::mouseClick(sheet->PrefPage()->CheckBox(id), Qt::LeftButton);
        if (visitSoundPage) {
            sheet->Tabs()->setCurrentIndex(1);
            sheet->MidasPage()->ComboBox(100)->setCurrentIndex(3);
            sheet->MidasPage()->ComboBox(101)->setCurrentIndex(4);
            sheet->MidasPage()->ComboBox(102)->setCurrentIndex(2);
        }
        if (how == QLatin1String("Cancel"))
            QTest::mouseClick(SheetButton(sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            sheet->close();
        // The result is read inside the callback, the only place the test holds the sheet.
        result = sheet->result();
    });
    Rig->Dialog->Command(cmd::Preferences);

    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(std::memcmp(&before, &Rig->Config, sizeof before) == 0);
    // The only call allowed is the version request made by showing page 1.
    const QStringList expected =
        visitSoundPage ? QStringList{"MIDASgetVersionString()"} : QStringList{};
    QCOMPARE(Rig->Calls(), expected);
}

QTEST_MAIN(OptionsSheetTest)
#include "options_sheet_test.moc"
