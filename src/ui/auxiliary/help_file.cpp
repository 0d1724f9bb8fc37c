#include "ui/auxiliary/help_file.h"

#include "ui/error_box.h"
#include "vwcl/desktop_services.h"

#include <QFile>
#include <QFileInfo>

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
        ShowErrorBox(
            owner,
            QStringLiteral("The help file %1 was not found.").arg(QString::fromLatin1(kHelpFile)));
        return;
    }
    desktop.OpenFile(QFile::encodeName(path).toStdString());
}
