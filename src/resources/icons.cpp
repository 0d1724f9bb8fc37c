#include "resources/icons.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace {

// Reads one of the program's XPM pictures with Qt's own XPM reader: naming the format alone
// still has Qt load every image plug-in to ask it about the file.
QImage ReadXpm(const QString& path) {
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QIcon ProgramIcon(const char* name) {
    QIcon icon;
    if (name == nullptr) {
        return icon;
    }
    for (int size : {16, 32}) {
        const QString path =
            QStringLiteral(":/icons/%1_%2").arg(QString::fromLatin1(name)).arg(size);
        if (QFile::exists(path)) {
            icon.addPixmap(QPixmap::fromImage(ReadXpm(path)));
        }
    }
    return icon;
}

QPixmap ModuleStripPicture(int index) {
    if (index < 0 || index >= kModuleStripPictureCount) {
        return QPixmap();
    }
    const QImage strip = ReadXpm(QStringLiteral(":/icons/BMP_MODULE"));
    if (strip.isNull()) {
        return QPixmap();
    }
    QImage picture = strip
                         .copy(index * kModuleStripPictureSize, 0, kModuleStripPictureSize,
                               kModuleStripPictureSize)
                         .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(picture);
}
