#include "ui/dialog_units.h"

#include <algorithm>

#include "resources/dialog_tables.h"

#include <QFontMetrics>

namespace {

int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseX_ = (alphabet / 26 + 1) / 2;
    BaseY_ = metrics.height();
}

int DialogUnits::X(int du) const {
    return MulDiv(du, BaseX_, 4);
}
int DialogUnits::Y(int du) const {
    return MulDiv(du, BaseY_, 8);
}

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    return {X(x), Y(y), X(w), Y(h)};
}

QFont DialogFont(const DialogTable& table) {
    QFont font(QString::fromLatin1(table.fontFace));
    font.setPixelSize(MulDiv(table.fontPoints, 96, 72));
    return font;
}

QFont LogicalFont(const char* face, int height) {
    QFont font(QString::fromLatin1(face));
    if (height < 0) {
        font.setPixelSize(-height);
        return font;
    }
    // Largest pixel size whose cell height does not exceed the requested height. The cell grows
    // with the pixel size, so the search starts where the proportion at the requested size points
    // and steps from there: each size tried loads a font engine, which costs a few hundred
    // microseconds.
    const auto cellAt = [&font](int size) {
        font.setPixelSize(size);
        return QFontMetrics(font).height();
    };
    const int cell = cellAt(height);
    if (cell <= height || height <= 1)
        return font;
    int size =
        std::clamp(static_cast<int>(static_cast<long long>(height) * height / cell), 1, height - 1);
    if (cellAt(size) <= height) {
        while (size + 1 < height && cellAt(size + 1) <= height)
            ++size;
    } else {
        while (size > 1 && cellAt(--size) > height) {
        }
    }
    font.setPixelSize(size);
    return font;
}
