#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

struct DialogTable;

// Converts dialog-table coordinates (dialog units) to pixels from the metrics of the dialog's
// font, by the classic rule: one horizontal unit is a quarter of the font's average character
// width, one vertical unit an eighth of its height, rounded to the nearest pixel.
class DialogUnits {
public:
    // Measures `font` as obtained (after fontconfig's substitution).
    explicit DialogUnits(const QFont& font);

    int BaseX() const { return BaseX_; }
    int BaseY() const { return BaseY_; }

    int X(int du) const;
    int Y(int du) const;
    QRect Rect(int x, int y, int w, int h) const;
    QSize Size(int w, int h) const { return {X(w), Y(h)}; }

private:
    int BaseX_;
    int BaseY_;
};

// The font a dialog table asks for: its face at its point size, taken at 96 dots per inch
// (8 points = 11 pixels), so layouts come out the same on every screen.
QFont DialogFont(const DialogTable& table);

// A font requested by face and LOGFONT-style height: a positive height is the cell height in
// pixels (ascent plus descent), a negative one the character height.
QFont LogicalFont(const char* face, int height);
