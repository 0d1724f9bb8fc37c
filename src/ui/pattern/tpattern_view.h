#pragma once

#include "ui/pattern/level_falloff.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <vector>

class QScrollBar;
class lpMIDASPlayer;
struct PatternText;

// The pattern as it is heard: one column per channel with each cell as the sound library
// formats it (note, instrument, volume command, effect) in a fixed-width font, the row heard in
// the middle of the view and highlighted, the rows before and after it filling the height, row
// numbers on the left, and a header with the channel numbers and a level bar per channel whose
// level falls off smoothly. When more channels than fit, a scroll bar moves the columns
// sideways while the row numbers stay. Stopped, the pattern shown last stays, greyed; with
// nothing loaded it shows "No pattern".
//
// It asks the engine for the position heard (lpMIDASPlayer::GetHeardStatus), the channel levels
// and the pattern texts; nothing it does waits for the audio thread. It looks only while it is
// visible: Refresh (through Tick, on the main dialog's tick) returns at once while the view is
// hidden; while it is visible and something plays, or a level is still falling, a timer of its
// own refreshes it 20 times a second, and stops otherwise. It repaints only what
// changed: a row that moves on scrolls the rows by as many lines and repaints the line that was
// highlighted and the one that is; a level bar repaints the part whose lit length changed. The
// pattern texts are asked of the engine, which keeps them, only for the patterns shown; the
// cells are as wide as the title's full cell when every channel fits, else narrower.
// User-interface thread only.
class TPatternView : public QWidget {
    Q_OBJECT

public:
    // The time between two refreshes of its own timer, in milliseconds: 20 a second, well within
    // a row of 120 ms, at a quarter less processor time than 30 a second took.
    static constexpr int kRefreshMs = 50;
    // The rows shown at once; the view's height is made for them.
    static constexpr int kLines = 15;

    explicit TPatternView(lpMIDASPlayer& player, QWidget* parent = nullptr);

    // Looks at the engine and repaints what changed. Nothing while hidden.
    void Refresh();
    // The main dialog's tick: Refresh, unless the view's own timer refreshes it anyway.
    void Tick();

    // What the view shows: the pattern (-1 for "No pattern"), the row heard, and whether it is
    // greyed (nothing plays).
    int ShownPattern() const { return Pattern_; }
    int HighlightedRow() const { return Row_; }
    bool Greyed() const { return !Playing_; }
    // The text of the cell at `row` and `channel` of the pattern shown; empty outside it.
    QString CellText(int row, int channel) const;
    // The width at which the cells are formatted (SoundLibrary::GetPatternText): the format's
    // full cell (0) when every channel fits the view so, else the widest shorter cell at which
    // they fit, but never narrower than note and instrument (then the columns scroll).
    int CellWidth() const { return Width_; }
    // The first channel whose column is shown at the left, and the channel scroll bar.
    int FirstChannel() const;
    QScrollBar* ChannelScrollBar() const { return ScrollBar_; }
    // Where the row numbers are drawn, in the view's coordinates.
    QRect RowNumberArea() const;
    // The level shown for `channel` (0 to 1).
    float ShownLevel(int channel) const { return Levels_.Level(channel); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int LineHeight() const { return LineHeight_; }
    int ChannelCount() const;
    // Characters of one cell, the left edge of the `shown`th column from the left, and the
    // pixels of a cell.
    int CellCharacters() const;
    int ColumnLeft(int shown) const;
    int CellPixels() const;
    // How many columns of cells `cellCharacters` wide fit beside the row numbers.
    int ColumnsFitting(int cellCharacters) const;
    int HeaderHeight() const;
    QRect RowsArea() const;
    QRect HeaderArea() const;
    int VisibleLines() const;
    int MiddleLine() const { return VisibleLines() / 2; }
    int VisibleColumns() const;
    // The pattern shown, as the engine has it now; null when it has none (or the title changed
    // since the last Refresh).
    const PatternText* Text() const;
    // Chooses the cell width for the title's full cell width and the view's width.
    void ChooseCellWidth();
    void UpdateScrollBar();
    void RepaintLine(int line);
    // The lit part of channel `channel`'s level bar, in pixels.
    int LitPixels(int channel) const;
    // Repaints the part of each shown level bar whose lit length changed.
    void RepaintLevelBars();

    lpMIDASPlayer& Player_;
    QFont Font_;
    qreal Advance_ = 1; // of every character of the fixed-width font
    int LineHeight_ = 0;
    int Ascent_ = 0;
    QScrollBar* ScrollBar_;
    QBasicTimer Timer_;
    QElapsedTimer SinceLevels_;
    LevelFalloff Levels_;
    std::vector<int> LitShown_; // the lit pixels painted last, by channel

    std::uint32_t Serial_ = 0;
    bool Loaded_ = false;
    bool Playing_ = false;
    int Pattern_ = -1;
    int Row_ = 0;
    int Width_ = 0;
    int FullWidth_ = 0; // characters of the title's full cell; 0 while unknown
};
