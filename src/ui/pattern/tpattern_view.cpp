/*
 * Shows the pattern the engine is playing as a grid of text lines. The heard row sits on the
 * middle line, with a level bar above each channel column. Refresh compares the player's loaded
 * state, load serial, play state, pattern and row with the copies kept in the view's fields. It
 * then repaints the whole view, scrolls the rows area and repaints two lines, or repaints the rows
 * area. Level bars repaint only the span whose lit length changed. paintEvent reads the same
 * fields and asks Text for the pattern text, which is null once the player's serial differs from
 * the stored one. The cell width is chosen again for each new title and on each resize, and the
 * horizontal scroll bar's range follows from it.
 */
#include "ui/pattern/tpattern_view.h"

#include "engine/lp_midas_player.h"
#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace {

// The height of a level bar.
constexpr int kLevelBarHeight = 5;
// Digits of a row number: enough for the patterns of .mod, .s3m and .xm (at most 256 rows) and
// of nearly every other format (a row past 999 shifts its line by a character).
constexpr int kRowDigits = 3;
// The cell widths tried, widest first: the full cell, then without the effect, then note and
// instrument alone (see openmpt::module::format_pattern_row_channel).
constexpr int kCellWidths[] = {0, 9, 6};

} // namespace

TPatternView::TPatternView(lpMIDASPlayer& player, QWidget* parent)
    : QWidget(parent), Player_(player), Font_(LogicalFont("Courier New", 13)),
      ScrollBar_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("TPatternView"));
    setFont(Font_);
    const QFontMetrics metrics(Font_);
    // Clamped to at least one pixel because ColumnsFitting divides the widget width by it.
    Advance_ = std::max(QFontMetricsF(Font_).horizontalAdvance(QLatin1Char('0')), 1.0);
    // Kept at least 1 because VisibleLines and paintEvent divide by the line height.
    LineHeight_ = std::max(metrics.height(), 1);
    Ascent_ = metrics.ascent();
    // Painted in full by paintEvent: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ScrollBar_->setSingleStep(1);
    ScrollBar_->hide();
    connect(ScrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    // The scroll bar's height is included, so all kLines rows still fit when the bar is shown.
    resize(400, HeaderHeight() + kLines * LineHeight_ + ScrollBar_->sizeHint().height());
}

const PatternText* TPatternView::Text() const {
    // The serial check makes this null when the player loaded another title after the last
    // Refresh, even if a pattern index is still stored.
    if (!Loaded_ || Pattern_ < 0 || !Player_.HasState(psLoaded) ||
        Player_.GetLoadSerial() != Serial_)
        return nullptr;
    return Player_.GetPatternText(Pattern_, Width_);
}

void TPatternView::Tick() {
    // Skipped while the own timer runs, so the main tick does not add refreshes on top of it.
    if (!Timer_.isActive())
        Refresh();
}

void TPatternView::Refresh() {
    // The stored state is left as it is while hidden; showEvent calls Refresh to catch up.
    if (!isVisible())
        return;
    const bool loaded = Player_.HasState(psLoaded);
    const std::uint32_t serial = Player_.GetLoadSerial();
    MIDASplayStatus heard{};
    // Counts as playing only when the heard status is also available; otherwise the stopped branch
    // keeps the last pattern and row, greyed.
    const bool playing = Player_.HasState(psPlaying) &&
                         Player_.GetHeardStatus(std::chrono::steady_clock::now(), &heard);

    // Start from the shown position, so a stopped view keeps what it showed.
    int pattern = Pattern_;
    int row = Row_;
    if (!loaded) {
        pattern = -1;
        row = 0;
    } else if (playing) {
        pattern = static_cast<int>(heard.pattern);
        row = static_cast<int>(heard.row);
    } else if (serial != Serial_ || !Loaded_) {
        // A title loaded and not played yet: its first pattern, from the top.
        pattern = 0;
        row = 0;
    }

    // Any change of title, play state or pattern redraws everything; only a row change within the
    // same pattern takes the cheaper path below.
    const bool wholeView =
        loaded != Loaded_ || serial != Serial_ || playing != Playing_ || pattern != Pattern_;
    // Taken before Row_ is overwritten: a row going from 10 to 12 gives 2.
    const int moved = row - Row_;
    // A new title resets both widths, so the branch below asks for the full width again.
    if (loaded != Loaded_ || serial != Serial_) {
        FullWidth_ = 0;
        Width_ = 0;
    }
    Loaded_ = loaded;
    Serial_ = serial;
    Playing_ = playing;
    Pattern_ = pattern;
    Row_ = row;

    if (wholeView) {
        // Text is asked here with Width_ 0, which gives the full cell, and only after Serial_ is
        // updated, so the check in Text passes.
        if (FullWidth_ == 0 && loaded) {
            // Asked once per title: the cells of every pattern of a module are equally wide.
            if (const PatternText* full = Text())
                FullWidth_ = full->cellWidth;
            ChooseCellWidth();
        }
        UpdateScrollBar();
        update();
    } else if (moved != 0) {
        // With 15 visible lines, a move of 3 scrolls the existing pixels, while a move of 20
        // leaves nothing reusable and repaints the rows area.
        if (std::abs(moved) < VisibleLines()) {
            // The lines move up by `moved`; the line that was highlighted and the one that is
            // now are drawn again, the rest comes from the scroll.
            scroll(0, -moved * LineHeight(), RowsArea());
            RepaintLine(MiddleLine() - moved);
            RepaintLine(MiddleLine());
        } else {
            update(RowsArea());
        }
    }

    // Levels: the newest while playing, falling off after.
    std::array<float, 256> levels{};
    // When stopped, no new levels are passed in, so the bars fall off from the last ones.
    const int count = playing ? Player_.GetChannelLevels(levels.data(), levels.size()) : 0;
    // Seconds since the previous refresh; the first refresh after showing gives 0, because
    // hideEvent invalidates the clock.
    const double seconds = SinceLevels_.isValid() ? SinceLevels_.restart() / 1000.0 : 0.0;
    if (!SinceLevels_.isValid())
        SinceLevels_.start();
    // When the whole view is already queued for repaint, the separate bar updates would be
    // redundant.
    if (Levels_.Update(levels.data(), count, ChannelCount(), seconds) && !wholeView)
        RepaintLevelBars();

    // The timer keeps running after playback stops until every level has fallen to silence.
    const bool animate = playing || !Levels_.Silent();
    if (animate && !Timer_.isActive())
        Timer_.start(kRefreshMs, this);
    else if (!animate)
        Timer_.stop();
}

QString TPatternView::CellText(int row, int channel) const {
    const PatternText* text = Text();
    if (text == nullptr)
        return {};
    const std::string_view cell = text->Cell(row, channel);
    // Latin-1 maps each byte to one character, so the cell keeps its character count and aligns.
    return QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size()));
}

int TPatternView::FirstChannel() const {
    // A hidden bar means every channel fits, so its leftover value is ignored.
    return ScrollBar_->isVisible() ? ScrollBar_->value() : 0;
}

QRect TPatternView::RowNumberArea() const {
    // Three and a half character advances wide: the digits plus half of the following space.
    return {0, HeaderHeight(), static_cast<int>((kRowDigits + 0.5) * Advance_),
            RowsArea().height()};
}

int TPatternView::ChannelCount() const {
    return Loaded_ ? Player_.GetNumChannels() : 0;
}

int TPatternView::CellCharacters() const {
    const PatternText* text = Text();
    // Falls back to 3 characters when there is no pattern text, so the column geometry stays
    // defined.
    return text != nullptr ? text->cellWidth : 3;
}

int TPatternView::ColumnLeft(int shown) const {
    // With an advance of 8 pixels and 13-character cells, column 0 starts at 32 and column 1 at
    // 144.
    return qRound((kRowDigits + 1 + shown * (CellCharacters() + 1)) * Advance_);
}

int TPatternView::CellPixels() const {
    return qRound(CellCharacters() * Advance_);
}

int TPatternView::ColumnsFitting(int cellCharacters) const {
    // The row number and a space, then each cell followed by a space (the last one's may fall
    // outside).
    const double characters = width() / Advance_ - kRowDigits;
    // Example: 400 pixels at an advance of 8 is 50 characters, minus 3 leaves 47; with
    // 13-character cells, 47 / 14 gives 3 columns.
    return static_cast<int>(characters / (cellCharacters + 1));
}

int TPatternView::HeaderHeight() const {
    // The bar is drawn from y = 1, with one pixel below it before the channel numbers' line.
    return kLevelBarHeight + 2 + LineHeight();
}

QRect TPatternView::HeaderArea() const {
    return {0, 0, width(), HeaderHeight()};
}

QRect TPatternView::RowsArea() const {
    // With the bar shown, the rows stop at its top edge so it never covers a line.
    const int bottom = ScrollBar_->isVisible() ? ScrollBar_->y() : height();
    return {0, HeaderHeight(), width(), std::max(bottom - HeaderHeight(), 0)};
}

int TPatternView::VisibleLines() const {
    // Rounds up so a partly visible last line counts: 100 pixels at 16 per line gives 7.
    return std::max((RowsArea().height() + LineHeight() - 1) / LineHeight(), 1);
}

int TPatternView::VisibleColumns() const {
    // At least one column, even when the view is narrower than a single cell.
    return std::max(ColumnsFitting(CellCharacters()), 1);
}

void TPatternView::ChooseCellWidth() {
    Width_ = 0;
    // The full width is still unknown, so the formatting width stays at 0.
    if (FullWidth_ == 0)
        return;
    const int channels = std::max(ChannelCount(), 1);
    // Tries each width from widest to narrowest and stops at the first where every channel fits.
    // If none fits, Width_ is left at 6 and the columns scroll. For example, 47 free characters
    // with a full cell of 13 and 8 channels give 3, then 4, then 6 columns, all too few, so the
    // width ends at 6.
    for (const int candidate : kCellWidths) {
        Width_ = candidate;
        // A shorter width never exceeds the title's full cell, so a format with narrow cells is
        // not measured wider than it is.
        const int characters = candidate == 0 ? FullWidth_ : std::min(candidate, FullWidth_);
        if (ColumnsFitting(characters) >= channels)
            return;
    }
}

void TPatternView::UpdateScrollBar() {
    // VisibleColumns reads the cell width of the text at the current Width_, so this must follow
    // ChooseCellWidth.
    const int hidden = ChannelCount() - VisibleColumns();
    const int barHeight = ScrollBar_->sizeHint().height();
    ScrollBar_->setGeometry(0, height() - barHeight, width(), barHeight);
    // The value is the first channel shown, so the largest value brings the last channel's column
    // into view.
    ScrollBar_->setRange(0, std::max(hidden, 0));
    ScrollBar_->setPageStep(VisibleColumns());
    ScrollBar_->setVisible(hidden > 0);
}

int TPatternView::LitPixels(int channel) const {
    // A level from 0 to 1 scaled to the cell's pixel width and truncated.
    return static_cast<int>(Levels_.Level(channel) * static_cast<float>(CellPixels()));
}

void TPatternView::RepaintLevelBars() {
    // New channels start at 0 lit pixels; existing entries keep what was painted.
    LitShown_.resize(static_cast<std::size_t>(ChannelCount()), 0);
    // Stops at the last channel or at the first column that starts past the right edge.
    for (int channel = FirstChannel(), shownIndex = 0, x = ColumnLeft(0);
         channel < ChannelCount() && x < width(); ++channel, x = ColumnLeft(++shownIndex)) {
        int& shown = LitShown_[static_cast<std::size_t>(channel)];
        const int lit = LitPixels(channel);
        if (lit != shown)
            update(x + std::min(lit, shown), 1, std::abs(lit - shown), kLevelBarHeight);
        shown = lit;
    }
}

void TPatternView::RepaintLine(int line) {
    if (line < 0 || line >= VisibleLines())
        return;
    const QRect rows = RowsArea();
    // Clipped to the rows area, so a partly visible last line never spills over the scroll bar.
    update(QRect(0, rows.y() + line * LineHeight(), width(), LineHeight()).intersected(rows));
}

void TPatternView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setFont(Font_);
    const QPalette& colours = palette();
    const QRect dirty = event->rect();
    // The base fill is needed because the widget is marked opaque, so nothing beneath is drawn.
    painter.fillRect(dirty, colours.base());

    const PatternText* text = Text();
    const QRect rows = RowsArea();
    const int cellPixels = CellPixels();
    const int first = FirstChannel();
    const int channels = ChannelCount();
    const QColor ink =
        colours.color(Playing_ ? QPalette::Active : QPalette::Disabled, QPalette::Text);

    // Header: a level bar and the channel number above each column; the numbers only when
    // their strip needs it (the bars change many times a second, the numbers seldom).
    if (dirty.intersects(HeaderArea())) {
        const QRect numbers(0, kLevelBarHeight + 1, width(), HeaderHeight() - kLevelBarHeight - 1);
        const bool withNumbers = dirty.intersects(numbers);
        painter.fillRect(HeaderArea().intersected(dirty), colours.window());
        painter.setPen(ink);
        LitShown_.resize(static_cast<std::size_t>(channels), 0);
        for (int channel = first, shownIndex = 0, x = ColumnLeft(0);
             channel < channels && x < width(); ++channel, x = ColumnLeft(++shownIndex)) {
            const int lit = LitPixels(channel);
            // Records what is actually painted, so RepaintLevelBars compares against the screen.
            LitShown_[static_cast<std::size_t>(channel)] = lit;
            // The full cell width in the mid colour, then the lit part over it in the highlight
            // colour.
            painter.fillRect(x, 1, cellPixels, kLevelBarHeight, colours.mid());
            painter.fillRect(x, 1, lit, kLevelBarHeight, colours.highlight());
            if (withNumbers)
                painter.drawText(x, kLevelBarHeight + 2 + Ascent_, QString::number(channel + 1));
        }
    }

    painter.setClipRect(rows.intersected(dirty));
    if (text == nullptr) {
        painter.setPen(ink);
        painter.drawText(rows, Qt::AlignCenter, QStringLiteral("No pattern"));
        return;
    }
    const int middle = MiddleLine();
    const int columns = VisibleColumns();
    QString shownLine;
    // Only the lines that touch the dirty rectangle are built and drawn.
    const int firstLine = std::max((dirty.top() - rows.y()) / LineHeight(), 0);
    const int lastLine = std::min((dirty.bottom() - rows.y()) / LineHeight(), VisibleLines() - 1);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int row = Row_ - middle + line;
        if (row < 0 || row >= text->rows)
            continue;
        const int top = rows.y() + line * LineHeight();
        if (line == middle) {
            painter.fillRect(0, top, width(), LineHeight(),
                             colours.brush(Playing_ ? QPalette::Active : QPalette::Disabled,
                                           QPalette::Highlight));
            painter.setPen(colours.color(QPalette::HighlightedText));
        } else {
            painter.setPen(ink);
        }
        // The whole line as one text: the row number, then the cells shown, a space after
        // each; the font's fixed advance puts every cell under its level bar.
        shownLine = QStringLiteral("%1 ").arg(row, kRowDigits, 10, QLatin1Char('0'));
        // One column beyond those that fit is added, so the partly visible column at the right
        // edge is drawn and clipped.
        for (int channel = first; channel < text->channels && channel < first + columns + 1;
             ++channel) {
            const std::string_view cell = text->Cell(row, channel);
            shownLine += QLatin1String(cell.data(), static_cast<qsizetype>(cell.size()));
            shownLine += QLatin1Char(' ');
        }
        painter.drawText(QPointF(0, top + Ascent_), shownLine);
    }
}

void TPatternView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the formatting width and how many columns fit, so the bar's range
    // must follow.
    ChooseCellWidth();
    UpdateScrollBar();
}

void TPatternView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TPatternView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Timer_.stop();
    // Invalidated so the first falloff step after showing again does not count the hidden time.
    SinceLevels_.invalidate();
}

void TPatternView::timerEvent(QTimerEvent* event) {
    // Only the view's own timer refreshes; other timer ids go to the base class.
    if (event->timerId() == Timer_.timerId()) {
        Refresh();
        return;
    }
    QWidget::timerEvent(event);
}
