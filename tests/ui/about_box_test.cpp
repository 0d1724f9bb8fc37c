// The About box and its links, the web-link opener over the desktop's services, and the help
// page.

#include "fake_desktop_services.h"
#include "main_dialog_rig.h"
#include "modal_window.h"

#include "resources/dialog_tables.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "ui/auxiliary/help_file.h"
#include "ui/auxiliary/tinfo_dlg.h"
#include "ui/dialog_units.h"
#include "vwcl/desktop_services.h"
#include "vwcl/vweb.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

using Call = std::vector<std::string>;

const std::string kMailAddress = "vorkalin-users@lists.example.org";
const std::string kWebAddress = "https://vorkalin.example.org/";

// Makes `folder` the current directory for the object's lifetime.
class CurrentDirectory {
public:
    // Remembers the current directory before switching, and the destructor switches back. Because
    // destructors still run when a QCOMPARE or QVERIFY returns early, a failing test does not
    // leave later tests in the wrong directory.
    explicit CurrentDirectory(const std::filesystem::path& folder) : Old_(QDir::currentPath()) {
        QDir::setCurrent(QString::fromStdString(folder.string()));
    }
    ~CurrentDirectory() { QDir::setCurrent(Old_); }

private:
    QString Old_;
};

// What a message box showed.
struct BoxSeen {
    // The buttons field holds how many buttons the box had, not which ones. The icon starts at
    // Information, so a box that never appeared cannot pass the check for NoIcon.
    QString title, text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Information;
};

} // namespace

// Registers Call with Qt's meta-type system so the vector of strings can be held in a QVariant.
Q_DECLARE_METATYPE(Call)

class AboutBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxTexts();
    // Each _data slot fills a table of rows, and QTest runs the slot of the same name once per
    // row, reading the columns with QFETCH.
    void linkButtonsOpenTheirAddresses_data();
    void linkButtonsOpenTheirAddresses();
    void openUrlResults_data();
    void openUrlResults();
    void openUrlStartsTheOpenerOnce_data();
    void openUrlStartsTheOpenerOnce();
    void infoCommandOpensTheBoxOnTheMainDialog();
    void noHandlerMeansNoBrowser();
    void defaultApplicationFromTheMimeTool_data();
    void defaultApplicationFromTheMimeTool();
    void applicationsFolders_data();
    void applicationsFolders();
    void helpPageLookup_data();
    void helpPageLookup();
    void helpCommandOpensThePageInTheCurrentDirectory();
    void shippedHelpPageIsFound();
    void browserVariable_data();
    void browserVariable();
    void browserVariableOpensLinkAndHelpWithoutAHandler_data();
    void browserVariableOpensLinkAndHelpWithoutAHandler();
};

// Checks the About box as built: its title, font and size, the texts of its controls looked up by
// id, and that OK hides it with the Accepted result.
void AboutBoxTest::aboutBoxTexts() {
    FakeDesktopServices desktop;
    TInfoDlg box(desktop);
    box.show();

    QCOMPARE(box.windowTitle(), QStringLiteral("About..."));
    // The expected size is given in dialog units and turned into pixels with the box's own
    // 11-pixel font. A change to the font therefore changes the expected pixel size too.
    const DialogUnits units(box.font());
    QCOMPARE(box.font().pixelSize(), 11);
    QCOMPARE(box.size(), units.Size(237, 220));

    auto text = [&](int id) { return qobject_cast<QLabel*>(box.Control(id))->text(); };
    auto button = [&](int id) { return qobject_cast<QPushButton*>(box.Control(id)); };
    QCOMPARE(text(101), QStringLiteral("vorKalin 1.2 Mod-Player"));
    QCOMPARE(text(103),
             QStringLiteral("For new releases of this software surf to the following URL:"));
    // Only control 104 is checked for being non-empty, so its wording can change without breaking
    // this test.
    QVERIFY(!text(104).isEmpty());
    QVERIFY(!qobject_cast<QLabel*>(box.Control(100))->pixmap().isNull());
    QCOMPARE(button(105)->text().toStdString(), kMailAddress);
    QCOMPARE(button(106)->text().toStdString(), kWebAddress);
    QCOMPARE(button(1)->text(), QStringLiteral("&OK"));
    QVERIFY(button(1)->isDefault());
    // The mail button shows the bare address, while MailAddress carries the mailto: prefix that
    // gets handed to the opener.
    QCOMPARE(box.MailAddress().toStdString(), "mailto:" + kMailAddress);
    QCOMPARE(box.WebAddress().toStdString(), kWebAddress);

    // Every text lies inside the box.
    for (QWidget* control : box.findChildren<QWidget*>())
        if (control->isVisible())
            QVERIFY(box.rect().contains(control->geometry()));

    // Clicking OK must both hide the box and set Accepted as its result.
    QTest::mouseClick(button(1), Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// Each row gives a control id, whether the fake desktop has a browser installed, and the program
// and arguments expected to be started. Without a browser, clicking a link starts nothing.
void AboutBoxTest::linkButtonsOpenTheirAddresses_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("started");

    const QStringList mail{"xdg-open", QString::fromStdString("mailto:" + kMailAddress)};
    const QStringList web{"xdg-open", QString::fromStdString(kWebAddress)};
    QTest::newRow("mail link") << 105 << true << mail;
    QTest::newRow("web link") << 106 << true << web;
    QTest::newRow("mail link without browser") << 105 << false << QStringList{};
    QTest::newRow("web link without browser") << 106 << false << QStringList{};
}

// Every recorded call is flattened into one list, so a row expecting one two-word call also fails
// if two calls are made. The box stays visible because a link click does not close it.
void AboutBoxTest::linkButtonsOpenTheirAddresses() {
    QFETCH(int, id);
    QFETCH(bool, browser);
    QFETCH(QStringList, started);
    FakeDesktopServices desktop;
    if (browser)
        desktop.InstallBrowser();
    TInfoDlg box(desktop);
    box.show();

    QTest::mouseClick(qobject_cast<QPushButton*>(box.Control(id)), Qt::LeftButton);

    QStringList seen;
    for (const Call& call : desktop.Started)
        for (const std::string& part : call)
            seen << QString::fromStdString(part);
    QCOMPARE(seen, started);
    // Links go through a started program, never through opening a file.
    QVERIFY(desktop.Opened.empty());
    QVERIFY(box.isVisible());
}

// Columns: the handler named as the text/html default, whether that handler is installed, whether
// starting the opener succeeds, the expected OpenURL result, and whether the opener was started at
// all.
void AboutBoxTest::openUrlResults_data() {
    QTest::addColumn<QString>("handler"); // the default application for text/html
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("started");

    QTest::newRow("installed browser, opener starts")
        << "firefox-esr.desktop" << true << true << VWebHyperLink::kOpened << true;
    // A failed start is still recorded as a call but yields kStartFailed. A named handler that is
    // not installed counts as no browser at all, and nothing is started.
    QTest::newRow("installed browser, opener cannot start")
        << "firefox-esr.desktop" << true << false << VWebHyperLink::kStartFailed << true;
    QTest::newRow("handler named but not installed")
        << "gone.desktop" << false << true << VWebHyperLink::kNoBrowser << false;
    QTest::newRow("no handler") << "" << false << true << VWebHyperLink::kNoBrowser << false;
    // A handler whose name contains that Windows program name is treated like any other installed
    // browser.
    QTest::newRow("browser whose name holds NETSCAPE.EXE")
        << "netscape.exe.desktop" << true << true << VWebHyperLink::kOpened << true;
}

void AboutBoxTest::openUrlResults() {
    QFETCH(QString, handler);
    QFETCH(bool, installed);
    QFETCH(bool, starts);
    QFETCH(int, result);
    QFETCH(bool, started);
    FakeDesktopServices desktop;
    // An empty handler adds no Defaults entry, so the fake desktop names no text/html application.
    if (!handler.isEmpty())
        desktop.Defaults.emplace_back("text/html", handler.toStdString());
    if (installed)
        desktop.Installed.insert(handler.toStdString());
    desktop.StartSucceeds = starts;

    VWebHyperLink link(desktop);
    // The address holds a space, a query and a bare ampersand. The expected call shows it passed
    // to xdg-open unchanged, with no escaping.
    QCOMPARE(link.OpenURL("https://example.org/a b?c=1&d", true), result);

    const std::vector<Call> expected =
        started ? std::vector<Call>{{"xdg-open", "https://example.org/a b?c=1&d"}}
                : std::vector<Call>{};
    QVERIFY(desktop.Started == expected);

    // The output string is preset so the check proves FindBrowser overwrites it: it gets the
    // handler id when one is found and is emptied otherwise.
    std::string browser = "left over";
    QCOMPARE(link.FindBrowser(browser), installed);
    QCOMPARE(QString::fromStdString(browser), installed ? handler : QString());
}

void AboutBoxTest::openUrlStartsTheOpenerOnce_data() {
    QTest::addColumn<bool>("tryOther");
    QTest::newRow("one service") << false;
    QTest::newRow("both services") << true;
}

// Whether or not the other browser service is asked, the address goes to the opener exactly
// once, as it is, and nothing is opened as a file.
void AboutBoxTest::openUrlStartsTheOpenerOnce() {
    QFETCH(bool, tryOther);
    FakeDesktopServices desktop;
    desktop.InstallBrowser("netscape.exe.desktop");
    VWebHyperLink link(desktop);
    // A bare mail address without a scheme is still passed as it is. It leads to exactly one
    // start, whether tryOther is false or true.
    QCOMPARE(link.OpenURL(kMailAddress, tryOther), VWebHyperLink::kOpened);
    QVERIFY((desktop.Started == std::vector<Call>{Call{"xdg-open", kMailAddress}}));
    QVERIFY(desktop.Opened.empty());
}

// Runs the Info command on a real main dialog. The next modal window is intercepted, and on it the
// web link and then OK are clicked.
void AboutBoxTest::infoCommandOpensTheBoxOnTheMainDialog() {
    MainDialogRig rig;
    rig.Create();
    FakeDesktopServices desktop;
    desktop.InstallBrowser();
    rig.Dialog->SetDesktopServices(desktop);

    QString title;
    QWidget* parent = nullptr;
    // The callback runs while the modal window is shown, so the title and parent are captured
    // inside it before the window is closed.
    OnNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        parent = modal->parentWidget();
        if (auto* box = qobject_cast<TInfoDlg*>(modal)) {
            QTest::mouseClick(qobject_cast<QPushButton*>(box->Control(106)), Qt::LeftButton);
            QTest::mouseClick(qobject_cast<QPushButton*>(box->Control(1)), Qt::LeftButton);
        }
        modal->close();
    });
    // Command only returns after the modal box has been handled by the callback above, so the
    // checks below see what happened inside it.
    QVERIFY(rig.Dialog->Command(cmd::Info));

    QCOMPARE(title, QStringLiteral("About..."));
    QCOMPARE(parent, static_cast<QWidget*>(rig.Dialog.get()));
    QVERIFY((desktop.Started == std::vector<Call>{Call{"xdg-open", kWebAddress}}));
    QVERIFY(rig.Calls().isEmpty());
}

// The real desktop services with a mime tool that knows no handler: no browser, nothing started.
void AboutBoxTest::noHandlerMeansNoBrowser() {
    TempFolder folder;
    WriteFileInFolders(folder.Path / "xdg-mime", "#!/bin/sh\nexit 2\n", true);
    XdgDesktopServices desktop((folder.Path / "xdg-mime").string());
    VWebHyperLink link(desktop);
    QCOMPARE(link.OpenURL(kWebAddress, true), VWebHyperLink::kNoBrowser);
}

// An empty script means no tool file is written. The rows show that only the first line of output
// counts, with surrounding blanks trimmed, and that a non-zero exit, empty output or a tool that
// never finishes all give an empty answer.
void AboutBoxTest::defaultApplicationFromTheMimeTool_data() {
    QTest::addColumn<QString>("script"); // empty: the tool does not exist
    QTest::addColumn<QString>("expected");

    QTest::newRow("answers") << "echo 'web-browser.desktop'"
                             << "web-browser.desktop";
    QTest::newRow("answers with blanks and more lines") << "printf '  web.desktop \\nother\\n'"
                                                        << "web.desktop";
    QTest::newRow("names nothing") << "exit 0"
                                   << "";
    QTest::newRow("fails") << "echo 'web.desktop'; exit 4"
                           << "";
    QTest::newRow("does not answer in time") << "exec sleep 60"
                                             << "";
    QTest::newRow("is not installed") << ""
                                      << "";
}

void AboutBoxTest::defaultApplicationFromTheMimeTool() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    TempFolder folder;
    const std::filesystem::path tool = folder.Path / "xdg-mime";
    // The script exits 9 unless called with exactly "query default text/html", so asking with
    // other arguments also produces an empty result.
    if (!script.isEmpty())
        WriteFileInFolders(tool,
                           "#!/bin/sh\n[ \"$1 $2 $3\" = 'query default text/html' ] || exit 9\n" +
                               script.toStdString() + "\n",
                           true);

    XdgDesktopServices desktop(tool.string(), 300);
    QCOMPARE(QString::fromStdString(desktop.DefaultApplication("text/html")), expected);
}

// Ids are looked up in the applications folders under XDG_DATA_HOME and then XDG_DATA_DIRS. A dash
// may stand for a sub-folder, as in vendor-viewer.desktop, while an id with a dash in the file
// name itself is still found. Ids without .desktop, paths and folders are rejected.
void AboutBoxTest::applicationsFolders_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("exists");

    QTest::newRow("in the user's folder") << "web.desktop" << true;
    QTest::newRow("in the second system folder") << "mail.desktop" << true;
    QTest::newRow("in a sub-folder") << "vendor-viewer.desktop" << true;
    QTest::newRow("dash in the name itself") << "dash-name.desktop" << true;
    QTest::newRow("missing") << "missing.desktop" << false;
    QTest::newRow("not a desktop-file id") << "web" << false;
    QTest::newRow("a path, not an id") << "../applications/web.desktop" << false;
    QTest::newRow("a folder") << "vendor.desktop" << false;
}

void AboutBoxTest::applicationsFolders() {
    QFETCH(QString, id);
    QFETCH(bool, exists);
    TempFolder folder;
    WriteFileInFolders(folder.Path / "home/applications/web.desktop", "[Desktop Entry]\n");
    WriteFileInFolders(folder.Path / "b/applications/mail.desktop", "[Desktop Entry]\n");
    WriteFileInFolders(folder.Path / "a/applications/vendor/viewer.desktop", "[Desktop Entry]\n");
    WriteFileInFolders(folder.Path / "b/applications/dash-name.desktop", "[Desktop Entry]\n");
    // A folder carrying a desktop-file name must not count as an installed application.
    std::filesystem::create_directories(folder.Path / "a/applications/vendor.desktop");

    // The environment is saved and restored before QCOMPARE, so a failing row does not leave the
    // fake folders in XDG_DATA_HOME or XDG_DATA_DIRS for later tests.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder.Path / "home").string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((folder.Path / "a").string() + ":" +
                                                       (folder.Path / "b").string()));
    // Built only after the variables are set, so the lookup sees the fake folders whichever of
    // construction or the call reads them.
    XdgDesktopServices desktop;
    const bool found = desktop.ApplicationExists(id.toStdString());
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
    QCOMPARE(found, exists);
}

void AboutBoxTest::helpPageLookup_data() {
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<bool>("inData");
    QTest::addColumn<QString>("opened"); // "current", "data" or "" (the Error box)

    QTest::newRow("current directory") << true << false << "current";
    QTest::newRow("data folder") << false << true << "data";
    QTest::newRow("both: current directory first") << true << true << "current";
    QTest::newRow("missing") << false << false << "";
}

// Places the help page in the current directory, the data folder, both or neither, then calls
// ShowHelp. It checks which copy is opened, or that an Error box parented to the owner appears.
void AboutBoxTest::helpPageLookup() {
    QFETCH(bool, inCurrent);
    QFETCH(bool, inData);
    QFETCH(QString, opened);
    TempFolder folder;
    std::filesystem::create_directories(folder.Path / "current");
    std::filesystem::create_directories(folder.Path / "data");
    if (inCurrent)
        WriteFileInFolders(folder.Path / "current" / kHelpFile, "<html></html>");
    if (inData)
        WriteFileInFolders(folder.Path / "data" / kHelpFile, "<html></html>");
    // A folder of that name is no help page.
    if (!inCurrent)
        std::filesystem::create_directories(folder.Path / "current" / kHelpFile);
    CurrentDirectory current(folder.Path / "current");
    FakeDesktopServices desktop;
    QWidget owner;

    BoxSeen seen;
    QWidget* boxParent = nullptr;
    // The modal handler is only set up for the missing case. There it records the message box and
    // clicks its single button so ShowHelp can return.
    if (opened.isEmpty()) {
        OnNextModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen = {box->windowTitle(), box->text(), int(box->buttons().size()), box->icon()};
                boxParent = box->parentWidget();
                QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
            }
            modal->close();
        });
    }
    // The data folder is passed as the place to look after the current directory.
    ShowHelp(&owner, desktop, QString::fromStdString((folder.Path / "data").string()));

    if (opened.isEmpty()) {
        QVERIFY(desktop.Opened.empty());
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QVERIFY2(seen.text.contains(QString::fromLatin1(kHelpFile)), qPrintable(seen.text));
        QCOMPARE(seen.buttons, 1);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(boxParent, &owner);
    } else {
        // The opened path is built from the row's folder name, so the current-directory copy wins
        // when both exist.
        const std::string path = (folder.Path / opened.toStdString() / kHelpFile).string();
        QVERIFY(desktop.Opened == std::vector<std::string>{path});
    }
}

void AboutBoxTest::helpCommandOpensThePageInTheCurrentDirectory() {
    TempFolder folder;
    WriteFileInFolders(folder.Path / kHelpFile, "<html></html>");
    CurrentDirectory current(folder.Path);
    MainDialogRig rig;
    rig.Create();
    FakeDesktopServices desktop;
    rig.Dialog->SetDesktopServices(desktop);

    // HelpTopics opens the page found in the current directory as a file path rather than starting
    // a program.
    QVERIFY(rig.Dialog->Command(cmd::HelpTopics));
    QVERIFY(desktop.Opened == std::vector<std::string>{(folder.Path / kHelpFile).string()});
}

// The BROWSER value is a colon-separated list of commands, and the first whose program exists is
// used. In it %s becomes the address and %% becomes %, while the address itself is appended when
// %s is absent. The %41 in the address must pass through untouched.
void AboutBoxTest::browserVariable_data() {
    QTest::addColumn<QString>("browser"); // the BROWSER variable
    QTest::addColumn<QStringList>("command");
    const QString a = QStringLiteral("https://example.org/x?a=%41");
    QTest::newRow("unset") << QString() << QStringList();
    QTest::newRow("one program") << QStringLiteral("firefox") << QStringList{"firefox", a};
    QTest::newRow("first that exists")
        << QStringLiteral("missing:/usr/bin/missing:lynx") << QStringList{"lynx", a};
    QTest::newRow("arguments and %s")
        << QStringLiteral("missing:w3m -o x=%% %s -y") << QStringList{"w3m", "-o", "x=%", a, "-y"};
    // Empty and all-blank entries are skipped rather than treated as programs.
    QTest::newRow("empty entries") << QStringLiteral("::  :lynx") << QStringList{"lynx", a};
    QTest::newRow("none exists") << QStringLiteral("missing:other") << QStringList();
}

void AboutBoxTest::browserVariable() {
    QFETCH(QString, browser);
    QFETCH(QStringList, command);
    const std::set<std::string> programs{"firefox", "lynx", "w3m"};
    // Whether a program exists is decided by the given predicate, here membership in the programs
    // set. That is why /usr/bin/missing is skipped like missing.
    const std::vector<std::string> got = BrowserVariableCommand(
        browser.toStdString(), "https://example.org/x?a=%41",
        [&](const std::string& program) { return programs.count(program) != 0; });
    QStringList gotList;
    for (const std::string& word : got)
        gotList << QString::fromStdString(word);
    QCOMPARE(gotList, command);
}

void AboutBoxTest::browserVariableOpensLinkAndHelpWithoutAHandler_data() {
    QTest::addColumn<bool>("handler"); // the desktop names an installed browser for web pages
    QTest::newRow("no handler: BROWSER") << false;
    QTest::newRow("a handler: the desktop's way") << true;
}

// A plain window manager names no handler for web pages but sets BROWSER: the help page and the
// web link open there instead of failing.
void AboutBoxTest::browserVariableOpensLinkAndHelpWithoutAHandler() {
    // With no handler, both the web link and the help page go through the BROWSER command, and
    // nothing is opened as a file. With a handler, the desktop's opener and file opening are used
    // and BROWSER is ignored.
    QFETCH(bool, handler);
    TempFolder folder;
    WriteFileInFolders(folder.Path / kHelpFile, "<html></html>");
    CurrentDirectory current(folder.Path);
    FakeDesktopServices desktop;
    // The first entry names a program absent from Programs, so links2 with its -g argument is
    // chosen.
    desktop.Browser = "missing-browser:links2 -g";
    desktop.Programs = {"links2"};
    if (handler)
        desktop.InstallBrowser();

    VWebHyperLink link(desktop);
    QCOMPARE(link.OpenURL(kWebAddress, true), VWebHyperLink::kOpened);
    QWidget owner;
    ShowHelp(&owner, desktop, QString::fromStdString((folder.Path / "data").string()));

    // Through BROWSER the help page is passed as an encoded file URL, not as the plain path used
    // when the desktop opens it.
    const std::string page =
        QUrl::fromLocalFile(QString::fromStdString((folder.Path / kHelpFile).string()))
            .toEncoded()
            .toStdString();
    if (handler) {
        QVERIFY(desktop.Started ==
                (std::vector<std::vector<std::string>>{{"xdg-open", kWebAddress}}));
        QVERIFY(desktop.Opened == std::vector<std::string>{(folder.Path / kHelpFile).string()});
    } else {
        QVERIFY(desktop.Started == (std::vector<std::vector<std::string>>{
                                       {"links2", "-g", kWebAddress}, {"links2", "-g", page}}));
        QVERIFY(desktop.Opened.empty());
    }
}

// An empty temporary folder is made current so no copy there can be found, and the lookup must
// fall back to the shipped data folder. The page is then read and checked, case-insensitively, for
// each listed topic.
void AboutBoxTest::shippedHelpPageIsFound() {
    TempFolder folder;
    CurrentDirectory current(folder.Path);
    const QString path = FindHelpFile(QStringLiteral(VORKALIN_SOURCE_DATA_DIR));
    QCOMPARE(path, QStringLiteral(VORKALIN_SOURCE_DATA_DIR "/") + QString::fromLatin1(kHelpFile));

    QFile page(path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* topic :
         {"<title>", "Disk", "Instruments", "Shuffle", "Repeat 1", ".vpl", "Options", "Alt+"})
        QVERIFY2(html.contains(QString::fromLatin1(topic), Qt::CaseInsensitive), topic);
}

// Generates main, which creates the application object and runs every private slot of
// AboutBoxTest.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
