// The pattern view: its cells as libopenmpt formats them, the row heard (not the row rendered),
// jumps and new titles, the columns scrolled sideways under fixed row numbers, and what it
// repaints. The real sound library plays on SDL's dummy driver; the repaint checks use a
// recording sound library, whose positions the test sets row by row.

#include "engine/lp_midas_player.h"
#include "sound/openmpt_sound_library.h"
#include "support/desktop_waits.h"
#include "support/module_writer.h"
#include "support/recording_sound_library.h"
#include "ui/pattern/tpattern_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <libopenmpt/libopenmpt.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace module_writer;
using namespace std::chrono_literals;

// Notes, instruments, volumes and effects in every channel, so that each part of a cell shows.
ModuleSpec BusySong(int channels, int patterns = 1, int rows = 16) {
    ModuleSpec song;
    song.channels = channels;
    song.instruments = {Instrument{}, Instrument{"second", Instrument::SquareWave(16), true, 40}};
    song.patterns.clear();
    song.orders.clear();
    for (int p = 0; p < patterns; ++p) {
        Pattern pattern{rows, {}};
        for (int row = 0; row < rows; row += 2) {
            for (int channel = 0; channel < channels; ++channel) {
                Cell cell{row, channel, kMiddleC + (row + channel + p) % 24, 1 + (row / 2) % 2};
                if ((row + channel) % 3 == 0)
                    cell.volume = 16 + channel;
                if (row == 4 && channel == 1)
                    cell.effect = Effect::SetTempo, cell.param = 150;
                pattern.cells.push_back(cell);
            }
        }
        song.patterns.push_back(pattern);
        song.orders.push_back(p);
    }
    return song;
}

std::string Save(const QTemporaryDir& folder, const std::string& name,
                 const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    if (!SaveBytes(path, bytes))
        qFatal("cannot write %s", path.c_str());
    return path;
}

// libopenmpt's own text of a cell, from a module instance of the test's own.
class Expected {
public:
    explicit Expected(const std::vector<std::uint8_t>& bytes)
        : Module(bytes.data(), bytes.size()) {}
    QString Cell(int pattern, int row, int channel, int width) {
        return QString::fromStdString(Module.format_pattern_row_channel(
            pattern, row, channel, static_cast<std::size_t>(width), true));
    }
    int Rows(int pattern) { return Module.get_pattern_num_rows(pattern); }

private:
    openmpt::module Module;
};

// Counts the view's paints and the area they covered.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;
    QRegion painted;

    void Clear() {
        paints = 0;
        painted = QRegion();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

int Area(const QRegion& region) {
    int area = 0;
    for (const QRect& rect : region)
        area += rect.width() * rect.height();
    return area;
}

// A player and a view on one of two sound libraries.
template <typename Library> struct Rig {
    Library sound;
    lpMIDASPlayer player{sound};
    QWidget window;
    TPatternView* view = new TPatternView(player, &window);

    explicit Rig(int width = 460) {
        view->resize(width, view->height());
        window.resize(view->size());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the view was not exposed");
    }
    // Plays `path` from its first entry and waits until the view shows it playing.
    bool Play(const std::string& path) {
        player.AddEntry(path, "");
        player.PlayByPath(path);
        return WaitFor([&] {
            view->Refresh();
            return player.HasState(psPlaying) && !view->Greyed();
        });
    }
};

} // namespace

class PatternViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void CellsAreLibopenmptsText_data();
    void CellsAreLibopenmptsText();
    void SidewaysScrollKeepsTheRowNumbers();
    void ShowsTheRowHeardAndJumpsAtOnce();
    void LevelsShowTheLoudChannelsAndFallOff();
    void RepaintsOnlyWhatMoved();
    void HiddenItDoesNothing();
};

void PatternViewTest::CellsAreLibopenmptsText_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("cellWidth"); // the width the view asks for; 0 is the full cell
    for (const auto& [format, name] : {std::pair{Format::Mod, "mod"}, std::pair{Format::S3m, "s3m"},
                                       std::pair{Format::Xm, "xm"}}) {
        QTest::addRow("%s, every channel at full width", name)
            << static_cast<int>(format) << 600 << 0;
        QTest::addRow("%s, narrow: note and instrument", name)
            << static_cast<int>(format) << 200 << 6;
    }
}

void PatternViewTest::CellsAreLibopenmptsText() {
    QFETCH(int, format);
    QFETCH(int, viewWidth);
    QFETCH(int, cellWidth);
    QTemporaryDir folder;
    const std::vector<std::uint8_t> bytes = Write(static_cast<Format>(format), BusySong(4));
    const std::string path = Save(folder, std::string("song.") + Extension(Format(format)), bytes);
    Expected expected(bytes);
    Rig<OpenMptSoundLibrary> rig(viewWidth);
    QVERIFY(rig.Play(path));
    rig.player.Stop();
    rig.view->Refresh();

    QVERIFY(rig.view->Greyed());
    QCOMPARE(rig.view->ShownPattern(), 0);
    QCOMPARE(rig.view->CellWidth(), cellWidth);
    // The module's parts all show: a note, an instrument, a volume, an effect.
    const QString full = expected.Cell(0, 4, 1, 0) + expected.Cell(0, 0, 0, 0);
    QVERIFY2(full.contains(QLatin1String("01")) && full.contains(QLatin1Char('-')),
             qPrintable(full));
    for (int row = 0; row < expected.Rows(0); ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            QCOMPARE(rig.view->CellText(row, channel), expected.Cell(0, row, channel, cellWidth));
        }
    }
    QVERIFY(rig.view->CellText(expected.Rows(0), 0).isEmpty());
    QCOMPARE(rig.view->ChannelScrollBar()->isVisible(), cellWidth != 0 && viewWidth < 250);
}

void PatternViewTest::SidewaysScrollKeepsTheRowNumbers() {
    QTemporaryDir folder;
    const std::vector<std::uint8_t> bytes = WriteXm(BusySong(32));
    const std::string path = Save(folder, "wide.xm", bytes);
    Rig<OpenMptSoundLibrary> rig;
    QVERIFY(rig.Play(path));
    rig.player.Stop();
    rig.view->Refresh();

    QScrollBar* bar = rig.view->ChannelScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(rig.view->FirstChannel(), 0);
    const QImage before = rig.view->grab().toImage();
    bar->setValue(bar->maximum());
    const QImage after = rig.view->grab().toImage();

    QCOMPARE(rig.view->FirstChannel(), bar->maximum());
    const QRect numbers = rig.view->RowNumberArea();
    QVERIFY(numbers.width() > 0 && numbers.height() > 0);
    QCOMPARE(after.copy(numbers), before.copy(numbers));
    const QRect columns(numbers.right() + 1, numbers.top(), rig.view->width() - numbers.width(),
                        numbers.height());
    QVERIFY(after.copy(columns) != before.copy(columns));
    // The texts are the channels' own, wherever the columns stand.
    Expected expected(bytes);
    QCOMPARE(rig.view->CellText(2, 31), expected.Cell(0, 2, 31, rig.view->CellWidth()));
}

void PatternViewTest::ShowsTheRowHeardAndJumpsAtOnce() {
    QTemporaryDir folder;
    // Fast rows (speed 2, tempo 255: 20 ms each), two patterns, and a second title.
    ModuleSpec fast = BusySong(4, 2, 64);
    fast.speed = 2;
    fast.tempo = 255;
    const std::string first = Save(folder, "fast.xm", WriteXm(fast));
    const std::vector<std::uint8_t> otherBytes = WriteS3m(BusySong(6, 1, 64));
    const std::string other = Save(folder, "other.s3m", otherBytes);
    Rig<OpenMptSoundLibrary> rig;
    rig.sound.SetOutputLatency(0ns);
    QVERIFY(rig.Play(first));
    QVERIFY(WaitFor([&] { return rig.view->HighlightedRow() > 0; }));

    // From now on the sound rendered is heard only in an hour: the view stays on the row heard
    // last while the play renders on.
    rig.sound.SetOutputLatency(std::chrono::hours(1));
    // What was rendered before, without latency, is heard within one device buffer (46 ms at
    // most).
    QTest::qWait(300);
    rig.view->Refresh();
    const int pattern = rig.view->ShownPattern();
    const int row = rig.view->HighlightedRow();
    // What the play has rendered: what will be heard once the hour has passed.
    const auto rendered = [&] {
        MIDASplayStatus status{};
        rig.player.GetHeardStatus(std::chrono::steady_clock::now() + std::chrono::hours(2),
                                  &status);
        return status;
    };
    QVERIFY(WaitFor([&] {
        const MIDASplayStatus status = rendered();
        return static_cast<int>(status.pattern) != pattern ||
               static_cast<int>(status.row) > row + 4;
    }));
    rig.view->Refresh();
    QCOMPARE(rig.view->ShownPattern(), pattern);
    QCOMPARE(rig.view->HighlightedRow(), row);

    // A jump is heard at once: the very next refresh shows it.
    const int target = pattern == 0 ? 1 : 0;
    rig.player.SetPosition(target);
    rig.view->Refresh();
    QCOMPARE(rig.view->ShownPattern(), target);
    QCOMPARE(rig.view->HighlightedRow(), 0);

    // So is a new title, with its own cells.
    rig.player.AddEntry(other, "");
    rig.player.PlayByPath(other);
    rig.view->Refresh();
    QVERIFY(!rig.view->Greyed());
    QCOMPARE(rig.view->ShownPattern(), 0);
    QCOMPARE(rig.view->HighlightedRow(), 0);
    Expected expected(otherBytes);
    QCOMPARE(rig.view->CellText(2, 5), expected.Cell(0, 2, 5, rig.view->CellWidth()));

    // Nothing loaded: "No pattern".
    rig.player.UnloadCurrent();
    rig.view->Refresh();
    QCOMPARE(rig.view->ShownPattern(), -1);
    QVERIFY(rig.view->CellText(0, 0).isEmpty());
}

void PatternViewTest::LevelsShowTheLoudChannelsAndFallOff() {
    QTemporaryDir folder;
    // Long notes in channels 1 and 3 (0 and 2 from 0); channels 2 and 4 stay silent.
    ModuleSpec song;
    song.patterns = {Pattern{64, {Cell{0, 0, kMiddleC, 1}, Cell{0, 2, kMiddleC + 7, 1}}}};
    const std::string path = Save(folder, "levels.xm", WriteXm(song));
    Rig<OpenMptSoundLibrary> rig;
    QVERIFY(rig.Play(path));
    QVERIFY(WaitFor([&] {
        rig.view->Refresh();
        return rig.view->ShownLevel(0) > 0.1f && rig.view->ShownLevel(2) > 0.1f;
    }));
    QCOMPARE(rig.view->ShownLevel(1), 0.0f);
    QCOMPARE(rig.view->ShownLevel(3), 0.0f);

    // Stopped, the levels fall to nothing, smoothly: there is a moment between full and none.
    rig.player.Stop();
    rig.view->Refresh();
    const float atStop = rig.view->ShownLevel(0);
    bool between = false;
    QVERIFY(WaitFor([&] {
        const float level = rig.view->ShownLevel(0);
        between = between || (level > 0.0f && level < atStop);
        return level == 0.0f;
    }));
    QVERIFY(between);
}

void PatternViewTest::RepaintsOnlyWhatMoved() {
    Rig<RecordingSoundLibrary> rig;
    PatternText text;
    text.rows = 64;
    text.channels = 4;
    text.cellWidth = 3;
    for (int cell = 0; cell < 64 * 4; ++cell)
        text.cells += cell % 2 == 0 ? "C-5" : "...";
    rig.sound.SetPatternText(text);
    rig.player.AddEntry("/mods/a.xm", "");
    rig.player.PlayAt(0);
    const MIDASmodulePlayHandle play = rig.sound.LastPlayHandle();
    const auto showRow = [&](int row) {
        MIDASplayStatus status{};
        status.row = static_cast<std::uint32_t>(row);
        rig.sound.SetPlayStatus(play, status);
        rig.view->Refresh();
        QCoreApplication::processEvents();
    };
    PaintCounter counter(rig.view);
    showRow(10);
    QCOMPARE(rig.view->HighlightedRow(), 10);
    QCOMPARE(rig.view->CellText(10, 0), QStringLiteral("C-5"));

    // Nothing changed: nothing is painted.
    counter.Clear();
    showRow(10);
    showRow(10);
    QCOMPARE(counter.paints, 0);

    // One row on: the rows scroll by one line; only the new line at the bottom and the two
    // highlighted lines are drawn, a small part of the view.
    counter.Clear();
    showRow(11);
    QCOMPARE(rig.view->HighlightedRow(), 11);
    QVERIFY(counter.paints >= 1);
    const int viewArea = rig.view->width() * rig.view->height();
    QVERIFY2(
        Area(counter.painted) * 4 < viewArea,
        qPrintable(
            QStringLiteral("painted %1 of %2 pixels").arg(Area(counter.painted)).arg(viewArea)));
}

void PatternViewTest::HiddenItDoesNothing() {
    Rig<RecordingSoundLibrary> rig;
    PatternText text{64, 4, 3, std::string(64 * 4 * 3, '.')};
    rig.sound.SetPatternText(text);
    rig.player.AddEntry("/mods/a.xm", "");
    rig.player.PlayAt(0);
    const MIDASmodulePlayHandle play = rig.sound.LastPlayHandle();
    rig.view->Refresh();
    QCoreApplication::processEvents();
    rig.window.hide();

    PaintCounter counter(rig.view);
    const int requests = rig.sound.PatternTextRequests();
    for (int row = 1; row < 20; ++row) {
        MIDASplayStatus status{};
        status.row = static_cast<std::uint32_t>(row);
        status.pattern = static_cast<std::uint32_t>(row % 3);
        rig.sound.SetPlayStatus(play, status);
        rig.view->Refresh(); // the main dialog's tick
        QTest::qWait(TPatternView::kRefreshMs);
    }
    QCOMPARE(counter.paints, 0);
    QCOMPARE(rig.sound.PatternTextRequests(), requests);
    QCOMPARE(rig.view->HighlightedRow(), 0);

    // Shown again, it catches up at once.
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QVERIFY(WaitFor([&] { return counter.paints > 0; }));
    QCOMPARE(rig.view->HighlightedRow(), 19);
    QCOMPARE(rig.view->ShownPattern(), 1);
}

QTEST_MAIN(PatternViewTest)
#include "pattern_view_test.moc"
