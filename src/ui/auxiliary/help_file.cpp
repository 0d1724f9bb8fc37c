/*
 * Finds the help page and opens it. The current directory is checked before the data folder. When
 * the file is missing, ShowHelp shows an error box. Otherwise it opens the page through
 * TDesktopServices, starting the browser command directly only when the desktop names no installed
 * handler for text/html.
 */
#include "ui/auxiliary/help_file.h"

#include "ui/error_box.h"
#include "vwcl/desktop_services.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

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
    // Where the desktop names no handler for web pages, a plain window-manager desktop may name
    // its browser in BROWSER.
    const std::string address = QUrl::fromLocalFile(path).toEncoded().toStdString();
    std::vector<std::string> browser = desktop.BrowserCommand(address);
    if (!browser.empty()) {
        const std::string handler = desktop.DefaultApplication("text/html");
        if (handler.empty() || !desktop.ApplicationExists(handler)) {
            // The command's first element is the program and the rest are its arguments, with the
            // page's address among them.
            const std::string program = browser.front();
            browser.erase(browser.begin());
            desktop.StartDetached(program, browser);
            return;
        }
    }
    // The path is passed in the file system's encoding.
    desktop.OpenFile(QFile::encodeName(path).toStdString());
}
