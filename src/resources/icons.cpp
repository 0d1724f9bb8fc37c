#include "resources/icons.h"

#include <QFile>
#include <QImage>
#include <QString>

QIcon ProgramIcon(const char* name) {
    QIcon icon;
    if (name == nullptr) {
        return icon;
    }
    for (int size : {16, 32}) {
        const QString path =
            QStringLiteral(":/icons/%1_%2").arg(QString::fromLatin1(name)).arg(size);
        if (QFile::exists(path)) {
            // The format named: no probing of every image plug-in and the MIME database.
            icon.addPixmap(QPixmap(path, "XPM"));
        }
    }
    return icon;
}

QPixmap ModuleStripPicture(int index) {
    if (index < 0 || index >= kModuleStripPictureCount) {
        return QPixmap();
    }
    const QImage strip(QStringLiteral(":/icons/BMP_MODULE"), "XPM");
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
