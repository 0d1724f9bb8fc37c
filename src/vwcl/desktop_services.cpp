/*
 * Implements the desktop queries on freedesktop.org conventions. The default application is the
 * first line printed by the mime tool. An application counts as installed when its desktop file
 * lies in an applications folder under the XDG data directories. Launching goes through QProcess
 * and file opening through QDesktopServices.
 */
#include "vwcl/desktop_services.h"

#include "vwcl/browser_variable.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

QStringList ToQStrings(const std::vector<std::string>& strings) {
    QStringList list;
    for (const std::string& s : strings)
        list << QString::fromStdString(s);
    return list;
}

QStringList ApplicationFolders() {
    QStringList dataFolders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME comes first, falling back to ~/.local/share; the system folders follow in
    // their listed order.
    dataFolders << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    dataFolders << dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);

    QStringList folders;
    for (const QString& folder : dataFolders)
        folders << folder + QStringLiteral("/applications");
    return folders;
}

} // namespace

XdgDesktopServices::XdgDesktopServices(std::string mimeTool, int timeLimitMs)
    : MimeTool_(std::move(mimeTool)), TimeLimitMs_(timeLimitMs) {}

std::string XdgDesktopServices::DefaultApplication(const std::string& mimeType) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(
        QString::fromStdString(MimeTool_),
        {QStringLiteral("query"), QStringLiteral("default"), QString::fromStdString(mimeType)});
    if (!process.waitForStarted(TimeLimitMs_))
        return {};
    // On a timeout the tool is killed and waited for once more, and the query yields an empty
    // answer.
    if (!process.waitForFinished(TimeLimitMs_)) {
        process.kill();
        process.waitForFinished(TimeLimitMs_);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Only the first line counts, trimmed of surrounding whitespace; e.g. "firefox.desktop\n"
    // gives "firefox.desktop".
    return answer.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

bool XdgDesktopServices::ApplicationExists(const std::string& desktopId) {
    const QString id = QString::fromStdString(desktopId);
    // An id without the .desktop suffix, or one containing '/', is rejected before any file is
    // checked.
    if (!id.endsWith(QStringLiteral(".desktop")) || id.contains(QLatin1Char('/')))
        return false;

    // An id stands for a path below an applications folder with '/' written as '-': try the
    // name as it is, then with each leading dash taken as a sub-folder.
    QStringList candidates{id};
    QString path = id;
    // Dashes are replaced cumulatively from left to right: "org-kde-foo.desktop" yields
    // org/kde-foo.desktop and then org/kde/foo.desktop. A dash at index 0 ends the loop at once.
    for (qsizetype dash = path.indexOf(QLatin1Char('-')); dash > 0;
         dash = path.indexOf(QLatin1Char('-'), dash + 1)) {
        path[dash] = QLatin1Char('/');
        candidates << path;
    }
    // Folders are searched in XDG order, and the first regular file found ends the search.
    for (const QString& folder : ApplicationFolders())
        for (const QString& candidate : candidates)
            if (QFileInfo(folder + QLatin1Char('/') + candidate).isFile())
                return true;
    return false;
}

bool XdgDesktopServices::StartDetached(const std::string& program,
                                       const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), ToQStrings(arguments));
}

bool XdgDesktopServices::OpenFile(const std::string& path) {
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

std::vector<std::string> XdgDesktopServices::BrowserCommand(const std::string& address) {
    const QByteArray list = qgetenv("BROWSER");
    return BrowserVariableCommand(list.toStdString(), address, [](const std::string& program) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(program));
        // A name containing '/' must be an executable regular file; a bare name is searched for in
        // PATH.
        if (name.contains(QLatin1Char('/')))
            return QFileInfo(name).isExecutable() && QFileInfo(name).isFile();
        return !QStandardPaths::findExecutable(name).isEmpty();
    });
}

TDesktopServices& SystemDesktopServices() {
    // Constructed on first use with the default tool and time limit, then shared by every caller.
    static XdgDesktopServices services;
    return services;
}
