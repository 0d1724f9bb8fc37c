#include "ui/auxiliary/help_file.h"

#include "vwcl/desktop_services.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

QString FindHelpFile(const QString& dataFolder) {
    const QString local = QString::fromLatin1(kHelpFile);
    if (QFileInfo(local).isFile())
        return QFileInfo(local).absoluteFilePath();
    const QString installed = dataFolder + QLatin1Char('/') + local;
    if (QFileInfo(installed).isFile())
        return installed;
    return {};
}

void ShowHelp(QWidget* owner, TDesktopServices& desktop, const QString& dataFolder) {
    const QString path = FindHelpFile(dataFolder);
    if (path.isEmpty()) {
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("Error"),
            QStringLiteral("The help file %1 was not found.").arg(QString::fromLatin1(kHelpFile)),
            QMessageBox::Ok, owner);
        box.exec();
        return;
    }
    desktop.OpenFile(QFile::encodeName(path).toStdString());
}
