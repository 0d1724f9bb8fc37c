// The playlist window on the offscreen platform: its rows, the current-title mark, the caption,
// set-up and clean-up, the commands, drops and the reading of module names. The player is real,
// on a recording sound library; module files are real (empty) files in a temporary folder, so
// that the window's file checks see them; the file dialogs and boxes are answered by the test.

#include "engine/lp_midas_player.h"
#include "modal_window.h"
#include "platform/command_line.h"
#include "platform/file_url.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "support/fake_tray_icon.h"
#include "support/file_bytes.h"
#include "support/file_url_cases.h"
#include "support/module_tree.h"
#include "support/recording_sound_library.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/main/tmain_dialog.h"
#include "ui/main_frame.h"
#include "ui/menu_builder.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"
#include "ui/playlist/tdisk_dialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

// Settings fields are compared by value (+field): the record is packed, and a reference to one
// of its fields would be misaligned.
namespace {

// Answers the window's questions from queues; records every error box.
class ScriptedDialogs final : public TPlaylistDialogs {
public:
    std::optional<std::vector<std::string>> AskModuleFiles(QWidget*) override {
        ++ModuleDialogs;
        return Pop(ModuleAnswers);
    }
    std::optional<std::string> AskOpenList(QWidget*, const std::string& current) override {
        ShownNames.push_back(current);
        return Pop(ListAnswers);
    }
    std::optional<std::string> AskSaveList(QWidget*, const std::string& current) override {
        ShownNames.push_back(current);
        return Pop(ListAnswers);
    }
    void ShowError(QWidget*, const std::string& text) override { Errors.push_back(text); }

    std::deque<std::optional<std::vector<std::string>>> ModuleAnswers;
    std::deque<std::optional<std::string>> ListAnswers;
    std::vector<std::string> ShownNames;
    std::vector<std::string> Errors;
    int ModuleDialogs = 0;

private:
    template <class T> static std::optional<T> Pop(std::deque<std::optional<T>>& queue) {
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// The caption the window gives the main frame.
class CaptionFrame final : public TMainFrame {
public:
    void PlaceChildFrames() override {}
    void ShowApp() override {}
    void CheckMenuItems(const TBinaryConfig&) override {}
    void SetCaption(const QString& caption) override { Caption = caption; }
    void BringToFront() override {}
    void KeepReachable() override {}
    bool IsHiddenInTray() const override { return false; }
    QString Caption;
};

// What `act` writes to standard error (the file descriptor, so C's stdio counts too).
std::string StandardErrorOf(const std::function<void()>& act) {
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    act();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
        text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

} // namespace

class DiskDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<RecordingSoundLibrary> Sound;
    std::unique_ptr<lpMIDASPlayer> Player;
    TBinaryConfig Config{};
    ScriptedDialogs* Dialogs = nullptr;
    std::unique_ptr<TDiskDialog> Dialog;
    CaptionFrame Frame;

    std::string Path(const std::string& name) const {
        return QFile::encodeName(Folder->filePath(QString::fromStdString(name))).toStdString();
    }
    // The path of `name` in the folder byte for byte (a name need not be UTF-8).
    std::string RawPath(const std::string& name) const {
        return QFile::encodeName(Folder->path()).toStdString() + "/" + name;
    }
    // Drops the raw text/uri-list `list` on the list's viewport as the desktop does.
    void Drop(const QByteArray& list) {
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), list);
        QWidget* viewport = Dialog->ListWindow()->viewport();
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    }
    // The entries' paths as bytes.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (int i = 0; i < Player->GetCount(); ++i)
            paths.push_back(Player->EntryAt(i)->GetPath());
        return paths;
    }
    // Creates an (empty) file; the recording library gives it the title "Title of <name>".
    std::string MakeModule(const std::string& name) {
        const std::string path = Path(name);
        WriteFileBytes(path, "");
        RecordingSoundLibrary::Module module;
        module.title = "Title of " + name;
        Sound->SetModule(path, module);
        return path;
    }
    // Builds the window with the settings as they are and runs its set-up.
    void Create() {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        Dialogs = dialogs.get();
        Dialog = std::make_unique<TDiskDialog>(*Player, Config, nullptr, std::move(dialogs));
        Dialog->SetupWindow();
    }
    QString Cell(int row, int column) const {
        return Dialog->Model()->index(row, column).data().toString();
    }
    int Rows() const { return Dialog->Model()->rowCount(); }
    // Rows with the play picture.
    QList<int> PlayingRows() const {
        QList<int> rows;
        for (int r = 0; r < Rows(); ++r)
            if (Dialog->Model()->PictureOf(r) == TPlaylistModel::Playing)
                rows << r;
        return rows;
    }
    // Whether one of the model's `changes` (dataChanged) covers the module name of row `row`.
    static bool NameRedrawn(const QSignalSpy& changes, int row) {
        for (const QList<QVariant>& change : changes) {
            const QModelIndex from = change.at(0).value<QModelIndex>();
            const QModelIndex to = change.at(1).value<QModelIndex>();
            if (from.row() <= row && row <= to.row() &&
                from.column() <= TPlaylistModel::ModuleName &&
                TPlaylistModel::ModuleName <= to.column())
                return true;
        }
        return false;
    }
    QStringList FileNames() const {
        QStringList names;
        for (int r = 1; r < Rows(); ++r)
            names << Cell(r, TPlaylistModel::Filename);
        return names;
    }
    // A module file whose instruments are named `instruments` (one per name).
    std::string MakeModuleWithInstruments(const std::string& name,
                                          const std::vector<std::string>& instruments) {
        const std::string path = MakeModule(name);
        RecordingSoundLibrary::Module module;
        module.title = "Title of " + name;
        module.numInstruments = static_cast<std::uint32_t>(instruments.size());
        module.instrumentNames = instruments;
        Sound->SetModule(path, module);
        return path;
    }
    // Aims the context menu's commands at row `row`, as a right click there does.
    void Target(int row) {
        const QRect rect = Dialog->ListWindow()->visualRect(Dialog->Model()->index(row, 0));
        Dialog->TargetRowAt(rect.isValid() ? rect.center() : QPoint(5, 1000));
    }

private Q_SLOTS:
    void init() {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        Sound = std::make_unique<RecordingSoundLibrary>();
        Sound->SetUnknownPathsFail(true);
        Player = std::make_unique<lpMIDASPlayer>(*Sound);
        Config = TBinaryConfig{};
        SetConfigDefaults(Config, QFile::encodeName(Folder->path()).toStdString());
        KeepCommandLine(0, nullptr);
        MainFrame = &Frame;
        Frame.Caption.clear();
        // The program's data folder lies in the test's folder, never in the user's home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Folder->filePath(QStringLiteral("data"))));
    }
    void cleanup() {
        Dialog.reset();
        Player.reset();
        Sound.reset();
        Folder.reset();
        MainFrame = nullptr;
        qunsetenv("XDG_DATA_HOME");
    }

    void cellTexts_data();
    void cellTexts();
    void emptyPlaylistShowsTheAddRow();
    void markFollowsTheCurrentTitle();
    void caption_data();
    void caption();
    void setupAddsCommandLineFilesThenTheListThenPlays();
    void cleanupStoresListIndexAndWidths();
    void playAndBadFileWarning_data();
    void playAndBadFileWarning();
    void deleteCurrentAndOther();
    void contextMenuGreysPlayAndDeleteOffEntries();
    void doubleClickBelowTheRowsAddsFiles();
    void dropAddsLocalFilesInReverse();
    void dropReadsFileUrlsByTheSharedRule();
    void addingRefusesMissingAndDuplicateFiles();
    void addingRefusesNamesThePlaylistFileCannotHold_data();
    void addingRefusesNamesThePlaylistFileCannotHold();
    void emptyThenExitLeavesAnEmptyFile();
    void newOpen();
    void newOpenRefusesWhatIsNoPlaylist();
    void newOpenGoesOnAfterAFailedWrite();
    void saveAsTakesNamesUpToTheFieldsLength();
    void aStoredFileThatIsNoPlaylistIsKeptBesideIt_data();
    void aStoredFileThatIsNoPlaylistIsKeptBesideIt();
    void aSpareNameThatDoesNotFitGoesToTheDataFolderOrNowhere();
    void aLongStartFolderKeepsTheListInTheDataFolder();
    void saveAsAndWriteFailures();
    void retrieveNames();
    void retrievingNamesShowsTheWaitBoxAndCursor();
    void loadNamesOnSelection();
    void instrumentsAndTrayFollowTheLoadedModule_data();
    void instrumentsAndTrayFollowTheLoadedModule();
    void moduleFileDialogShowsModulesInAnyLetterCase();
    void aFolderAddsItsModuleFilesInOrder_data();
    void aFolderAddsItsModuleFilesInOrder();
    void aLargeFolderIsAddedInSlices_data();
    void aLargeFolderIsAddedInSlices();
};

void DiskDialogTest::cellTexts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("folder");
    QTest::newRow("dots in the name") << "/mods/space.debris.mod"
                                      << "space.debris.mod"
                                      << "mod"
                                      << "/mods";
    QTest::newRow("at the root") << "/a.xm"
                                 << "a.xm"
                                 << "xm"
                                 << "";
    QTest::newRow("dot only in a folder") << "/my.mods/readme"
                                          << "readme"
                                          << "mods/readme"
                                          << "/my.mods";
    QTest::newRow("no dot") << "/mods/tune"
                            << "tune"
                            << "?"
                            << "/mods";
    QTest::newRow("no slash") << "tune.s3m"
                              << "tune.s3m"
                              << "s3m"
                              << "tune.s3m";
}

void DiskDialogTest::cellTexts() {
    QFETCH(QString, path);
    QFETCH(QString, filename);
    QFETCH(QString, type);
    QFETCH(QString, folder);
    Player->AddEntry(path.toStdString(), "Some Name");
    Create();
    QCOMPARE(Rows(), 2);
    QCOMPARE(Cell(1, TPlaylistModel::Filename), filename);
    QCOMPARE(Cell(1, TPlaylistModel::ModuleName), QStringLiteral("Some Name"));
    QCOMPARE(Cell(1, TPlaylistModel::Type), type);
    QCOMPARE(Cell(1, TPlaylistModel::Path), folder);
    QCOMPARE(Dialog->Model()->PictureOf(1), TPlaylistModel::Document);
}

void DiskDialogTest::emptyPlaylistShowsTheAddRow() {
    Create();
    QCOMPARE(Rows(), 1);
    QCOMPARE(Cell(0, 0), QStringLiteral("[Not in list...]"));
    for (int column = 1; column < 4; ++column)
        QCOMPARE(Cell(0, column), QString());
    QCOMPARE(Dialog->Model()->PictureOf(0), TPlaylistModel::Folder);
    const QStringList headers = {"Filename", "Module-name", "Type", "Path"};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(Dialog->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                 headers[column]);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(Dialog->ListWindow()->header()->sectionSize(column), 100);
}

void DiskDialogTest::markFollowsTheCurrentTitle() {
    for (const char* name : {"a.mod", "b.mod", "c.mod"})
        Player->AddEntry(MakeModule(name), "x");
    Create();
    QSignalSpy changes(Dialog->Model(), &QAbstractItemModel::dataChanged);
    Player->PlayAt(1);
    Dialog->MarkCurrentTitle();
    QCOMPARE(PlayingRows(), QList<int>{2});
    // The row shows the title the engine took over at the load, and the view is told to draw
    // that name anew (else it keeps showing the name it drew before).
    QCOMPARE(Cell(2, TPlaylistModel::ModuleName), QStringLiteral("Title of b.mod"));
    QVERIFY(NameRedrawn(changes, 2));
    Player->PlayAt(2);
    Dialog->MarkCurrentTitle();
    QCOMPARE(PlayingRows(), QList<int>{3});
    // A rebuild shows picture 0 until the next mark.
    Dialog->FillList();
    QCOMPARE(PlayingRows(), QList<int>{});
    Dialog->MarkCurrentTitle();
    QCOMPARE(PlayingRows(), QList<int>{3});
    // No current title: the marked row returns to picture 0.
    Player->PlayEntry(nullptr);
    Dialog->MarkCurrentTitle();
    QCOMPARE(PlayingRows(), QList<int>{});
}

void DiskDialogTest::caption_data() {
    QTest::addColumn<QString>("listFile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "/music/party.VPL"
                           << "vorKalin - [party]";
    QTest::newRow("two dots") << "/x/a.b.VPL"
                              << "vorKalin - [a.b]";
    QTest::newRow("no dot") << "/lists/party"
                            << "vorKalin - [party]";
    QTest::newRow("dot in a folder only") << "/my.lists/party"
                                          << "vorKalin - [party]";
}

void DiskDialogTest::caption() {
    QFETCH(QString, listFile);
    QFETCH(QString, caption);
    Create();
    Player->SetListFile(listFile.toStdString());
    Dialog->UpdateMainCaption();
    QCOMPARE(Frame.Caption, caption);
}

void DiskDialogTest::setupAddsCommandLineFilesThenTheListThenPlays() {
    const std::string listed = MakeModule("listed.mod");
    const std::string both = MakeModule("both.mod");
    MakeModule("relative.xm");
    const std::string list = Path("list.VPL");
    WriteFileBytes(list, "'" + listed + "','Listed'\r\r\n'" + both + "','Both'\r\r\n");
    std::strcpy(Config.PlaylistPath, list.c_str());
    Config.CurrentTitleIndex = 1;
    // Relative names count from the current directory; a name like a Qt option is a file too.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Folder->path());
    const char* argv[] = {"vorkalin", both.c_str(), "relative.xm", "-style", "missing.mod"};
    KeepCommandLine(5, argv);
    Create();
    QDir::setCurrent(previous);

    QCOMPARE(FileNames(), (QStringList{"both.mod", "relative.xm", "listed.mod"}));
    QCOMPARE(Cell(1, TPlaylistModel::ModuleName), QStringLiteral("No track info available"));
    QCOMPARE(Player->EntryAt(1)->GetPath(), Path("relative.xm"));
    // The stored index counts from the new front of the playlist.
    QCOMPARE(Player->GetCurrentIndex(), 1);
    QVERIFY(Player->HasState(psPlaying));
}

void DiskDialogTest::cleanupStoresListIndexAndWidths() {
    const std::string a = MakeModule("a.mod");
    Player->AddEntry(a, "A");
    Create();
    Player->PlayAt(0);
    Dialog->ListWindow()->header()->resizeSection(TPlaylistModel::Type, 57);
    Dialog->CleanupWindow();
    QCOMPARE(ReadFileBytes(Path("vorKalin.VPL")), "'" + a + "','Title of a.mod'\r\r\n");
    QCOMPARE(QByteArray(Config.PlaylistPath), QByteArray::fromStdString(Path("vorKalin.VPL")));
    QCOMPARE(+Config.CurrentTitleIndex, 0);
    QCOMPARE(+Config.ColumnWidthType, 57);
    QCOMPARE(+Config.ColumnWidthFilename, 100);
    Player->PlayEntry(nullptr);
    Dialog->CleanupWindow();
    QCOMPARE(+Config.CurrentTitleIndex, NoEntryIndex);
    QVERIFY(Dialogs->Errors.empty());
}

void DiskDialogTest::playAndBadFileWarning_data() {
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("warn");
    QTest::addColumn<bool>("box");
    QTest::newRow("good file") << true << 1 << false;
    QTest::newRow("bad file, warning off") << false << 0 << false;
    QTest::newRow("bad file, warning on") << false << 1 << true;
}

void DiskDialogTest::playAndBadFileWarning() {
    QFETCH(bool, loads);
    QFETCH(int, warn);
    QFETCH(bool, box);
    Config.WarnOnBadFile = warn;
    const std::string path = loads ? MakeModule("a.mod") : Path("bad.mod");
    if (!loads)
        WriteFileBytes(path, "not a module");
    Player->AddEntry(path, "x");
    Create();
    Target(1);
    QVERIFY(Dialog->Command(cmd::DiskPlay));
    QCOMPARE(Player->GetCurrentIndex(), 0);
    QCOMPARE(Player->HasState(psPlaying), loads);
    QCOMPARE(PlayingRows(), QList<int>{1});
    QCOMPARE(Dialogs->Errors.size(), box ? 1u : 0u);
    if (box)
        QCOMPARE(Dialogs->Errors.front(),
                 std::string("Could not load module. File is corrupt or not existent!"));
}

void DiskDialogTest::deleteCurrentAndOther() {
    for (const char* name : {"a.mod", "b.mod", "c.mod"})
        Player->AddEntry(MakeModule(name), "x");
    Create();
    Player->PlayAt(1);
    Dialog->MarkCurrentTitle();
    // Another entry goes: playback and the mark stay.
    Target(3);
    Dialog->Command(cmd::DiskDelete);
    QCOMPARE(FileNames(), (QStringList{"a.mod", "b.mod"}));
    QVERIFY(Player->HasState(psPlaying));
    QCOMPARE(PlayingRows(), QList<int>{2});
    // The playing entry goes: the sound stops, nothing is marked or current.
    Target(2);
    Dialog->Command(cmd::DiskDelete);
    QCOMPARE(FileNames(), QStringList{"a.mod"});
    QVERIFY(!Player->HasState(psPlaying));
    QVERIFY(!Player->HasState(psLoaded));
    QCOMPARE(Player->GetCurrent(), nullptr);
    QCOMPARE(PlayingRows(), QList<int>{});
    // A delete with no target (the add row) changes nothing.
    Target(0);
    Dialog->Command(cmd::DiskDelete);
    QCOMPARE(FileNames(), QStringList{"a.mod"});
}

void DiskDialogTest::contextMenuGreysPlayAndDeleteOffEntries() {
    Player->AddEntry(MakeModule("a.mod"), "x");
    Create();
    Dialog->resize(600, 300);
    Dialog->ListWindow()->resize(580, 280);
    QTreeView* list = Dialog->ListWindow();
    const struct {
        int row; // -1: below the last row
        bool enabled;
    } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        const QPoint at = c.row >= 0 ? list->visualRect(Dialog->Model()->index(c.row, 0)).center()
                                     : QPoint(5, list->viewport()->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
        QMenu* menu = Dialog->ContextMenu();
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->defaultAction(), FindMenuAction(menu, cmd::DiskPlay));
        QCOMPARE(FindMenuAction(menu, cmd::DiskPlay)->isEnabled(), c.enabled);
        QCOMPARE(FindMenuAction(menu, cmd::DiskDelete)->isEnabled(), c.enabled);
        QVERIFY(FindMenuAction(menu, cmd::DiskAddFile)->isEnabled());
        menu->hide();
    }
}

void DiskDialogTest::doubleClickBelowTheRowsAddsFiles() {
    const std::string a = MakeModule("a.mod");
    const std::string b = MakeModule("b.mod");
    Create();
    Dialog->resize(600, 300);
    Dialog->ListWindow()->resize(580, 280);
    Dialogs->ModuleAnswers.push_back(std::vector<std::string>{b, a});
    QWidget* viewport = Dialog->ListWindow()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    QCOMPARE(Dialogs->ModuleDialogs, 1);
    QCOMPARE(FileNames(), (QStringList{"b.mod", "a.mod"}));
    // A double-click on an entry plays it.
    const QPoint onA = Dialog->ListWindow()->visualRect(Dialog->Model()->index(2, 0)).center();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onA);
    QCOMPARE(Player->GetCurrentIndex(), 1);
    QCOMPARE(Dialogs->ModuleDialogs, 1);
}

void DiskDialogTest::dropAddsLocalFilesInReverse() {
    const std::string a = MakeModule("a.mod");
    const std::string b = MakeModule("b b.mod");
    const std::string odd = MakeModule("odd\xff.xm"); // a name that is not UTF-8
    Create();
    QByteArray list = "# a comment line\r\n";
    for (const std::string& path : {a, b, odd})
        list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    list += "https://example.org/c.mod\r\n";
    Drop(list);
    QCOMPARE(Player->GetCount(), 3);
    QCOMPARE(Player->EntryAt(0)->GetPath(), odd);
    QCOMPARE(Player->EntryAt(1)->GetPath(), b);
    QCOMPARE(Player->EntryAt(2)->GetPath(), a);
}

// Each URL of the table dropped alone: the file it names is added, or nothing when it names no
// file of this machine, even where a careless reading would find one.
void DiskDialogTest::dropReadsFileUrlsByTheSharedRule() {
    Create();
    const std::string folder = QFile::encodeName(Folder->path()).toStdString();
    QStringList wrong; // the cases read otherwise
    for (const FileUrlCase& c : FileUrlCases()) {
        for (const char* name : {c.file, c.lure}) {
            if (name != nullptr)
                WriteFileBytes(RawPath(name), "");
        }
        Dialog->Command(cmd::Empty);
        Drop(QByteArray::fromStdString(LocalUrlOf(c.url, folder)) + "\r\n");
        const std::vector<std::string> expected = c.file != nullptr
                                                      ? std::vector<std::string>{RawPath(c.file)}
                                                      : std::vector<std::string>{};
        if (Paths() != expected) {
            QString taken;
            for (const std::string& path : Paths())
                taken += QString::fromLatin1(path) + QLatin1Char(' ');
            wrong << QString::fromLatin1(c.label) + ": " + taken;
        }
        // Qt cannot remove a name that is not UTF-8 with the folder.
        for (const char* name : {c.file, c.lure}) {
            if (name != nullptr)
                ::unlink(RawPath(name).c_str());
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void DiskDialogTest::addingRefusesMissingAndDuplicateFiles() {
    const std::string a = MakeModule("a.mod");
    Create();
    Dialog->AddFileByPath(a, "No track info available");
    Dialog->AddFileByPath(a, "again");
    Dialog->AddFileByPath(Path("missing.mod"), "x");
    Dialog->AddFileByPath(Folder->path().toStdString(), "x"); // a folder is no file
    const std::string wild = Path("*.mod");
    Dialog->AddFileByPath(wild, "x"); // no wildcards: no file is called that
    QCOMPARE(FileNames(), QStringList{"a.mod"});
    QCOMPARE(Cell(1, TPlaylistModel::ModuleName), QStringLiteral("No track info available"));
    // Case counts: another spelling is another file, and it must exist.
    Dialog->AddFileByPath(Path("A.MOD"), "x");
    QCOMPARE(Rows(), 2);
}

void DiskDialogTest::emptyThenExitLeavesAnEmptyFile() {
    Player->AddEntry(MakeModule("a.mod"), "x");
    Create();
    Player->PlayAt(0);
    QVERIFY(Dialog->Command(cmd::Empty));
    QCOMPARE(Rows(), 1);
    QVERIFY(!Player->HasState(psLoaded));
    Dialog->CleanupWindow();
    QCOMPARE(ReadFileBytes(Path("vorKalin.VPL")), std::string());
    QCOMPARE(+Config.CurrentTitleIndex, NoEntryIndex);
}

void DiskDialogTest::newOpen() {
    const std::string a = MakeModule("a.mod");
    Player->AddEntry(a, "A");
    Create();
    Player->PlayAt(0);
    // Cancelled: nothing changes, nothing is written.
    Dialogs->ListAnswers.push_back(std::nullopt);
    Dialog->Command(cmd::DiskNewOpen);
    QCOMPARE(Rows(), 2);
    QVERIFY(!QFile::exists(QString::fromStdString(Path("vorKalin.VPL"))));
    // A new name: the old list is written first, then an empty list under the new name.
    const std::string fresh = Path("new.VPL");
    Dialogs->ListAnswers.push_back(fresh);
    Dialog->Command(cmd::DiskNewOpenForwarded);
    QCOMPARE(Dialogs->ShownNames.back(), Path("vorKalin.VPL"));
    QCOMPARE(ReadFileBytes(Path("vorKalin.VPL")), "'" + a + "','Title of a.mod'\r\r\n");
    QCOMPARE(Rows(), 1);
    QCOMPARE(Player->GetListFile(), fresh);
    QVERIFY(!Player->HasState(psLoaded));
    QCOMPARE(Frame.Caption, QStringLiteral("vorKalin - [new]"));
    // Back to the first list: its entries come back; no title starts.
    Dialogs->ListAnswers.push_back(Path("vorKalin.VPL"));
    Dialog->Command(cmd::DiskNewOpen);
    QCOMPARE(ReadFileBytes(fresh), std::string());
    QCOMPARE(FileNames(), QStringList{"a.mod"});
    QVERIFY(!Player->HasState(psPlaying));
}

void DiskDialogTest::newOpenRefusesWhatIsNoPlaylist() {
    Player->AddEntry(MakeModule("a.mod"), "A");
    Create();
    const std::string module = Path("song.xm");
    WriteFileBytes(module, std::string("Extended Module: \0\x1a", 19));
    const std::string text = Path("notes.txt");
    WriteFileBytes(text, "just some words\n");
    for (const std::string& chosen : {module, text, std::string("/") + std::string(300, 'x')}) {
        Dialogs->Errors.clear();
        Dialogs->ListAnswers.push_back(chosen);
        Dialog->Command(cmd::DiskNewOpen);
        QCOMPARE(Dialogs->Errors.size(), 1u);
        QVERIFY2(Dialogs->Errors.front().find(chosen.substr(0, 40)) != std::string::npos,
                 Dialogs->Errors.front().c_str());
        QCOMPARE(Rows(), 2);
        QCOMPARE(Player->GetListFile(), Path("vorKalin.VPL"));
    }
    QCOMPARE(ReadFileBytes(module), std::string("Extended Module: \0\x1a", 19));
}

// The old list cannot be written: the box names the file and the reason, and the new list opens
// all the same.
void DiskDialogTest::newOpenGoesOnAfterAFailedWrite() {
    Player->AddEntry(MakeModule("a.mod"), "A");
    Create();
    const std::string blocked = Path("missing/old.VPL");
    Player->SetListFile(blocked);
    const std::string other = Path("other.VPL");
    const std::string b = MakeModule("b.mod");
    WriteFileBytes(other, "'" + b + "','B'\r\r\n");
    Dialogs->ListAnswers.push_back(other);
    Dialog->Command(cmd::DiskNewOpen);
    QCOMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY2(Dialogs->Errors[0].find(blocked) != std::string::npos, Dialogs->Errors[0].c_str());
    QVERIFY2(Dialogs->Errors[0].find("No such file or directory") != std::string::npos,
             Dialogs->Errors[0].c_str());
    QCOMPARE(Player->GetListFile(), other);
    QCOMPARE(FileNames(), QStringList{"b.mod"});
}

// The settings hold 259 bytes of the playlist file's name: a longer name is refused with a box,
// never stored cut; a name of exactly 259 bytes is taken.
void DiskDialogTest::saveAsTakesNamesUpToTheFieldsLength() {
    Player->AddEntry(MakeModule("a.mod"), "A");
    Create();
    std::string folder = Path("x");
    folder.pop_back(); // the folder with its slash
    const std::string longest = folder + std::string(259 - folder.size(), 'n');
    const std::string tooLong = longest + "x";
    QCOMPARE(longest.size(), 259u);

    Dialogs->ListAnswers.push_back(tooLong);
    Dialog->Command(cmd::DiskSaveAs);
    QCOMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY(!QFile::exists(QString::fromStdString(tooLong)));
    QCOMPARE(Player->GetListFile(), Path("vorKalin.VPL"));

    Dialogs->ListAnswers.push_back(longest);
    Dialog->Command(cmd::DiskSaveAs);
    QCOMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY(!ReadFileBytes(longest).empty());
    Dialog->CleanupWindow();
    QCOMPARE(std::string(Config.PlaylistPath), longest);
}

// What is refused is said wherever it came from: on standard error, or in the bad-file box when
// the user asked for warnings. A missing file stays silent, as it always was.
void DiskDialogTest::addingRefusesNamesThePlaylistFileCannotHold_data() {
    QTest::addColumn<QByteArray>("name"); // in the test's folder, or absolute
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("reason"); // empty: refused without a word
    QTest::newRow("line feed") << QByteArray("line\nfeed.mod") << true
                               << QByteArray("its name holds a line feed");
    QTest::newRow("carriage return") << QByteArray("carriage\rreturn.mod") << true
                                     << QByteArray("its name holds a carriage return");
    QTest::newRow("separator") << QByteArray("it','s.mod") << true
                               << QByteArray("its name holds the playlist separator ','");
    QTest::newRow("proc") << QByteArray("/proc/self/mem") << false
                          << QByteArray("it is on the proc file system");
    QTest::newRow("sysfs") << QByteArray("/sys/kernel/uevent_seqnum") << false
                           << QByteArray("it is on the sysfs file system");
    QTest::newRow("missing") << QByteArray("missing.mod") << false << QByteArray();
    QTest::newRow("device") << QByteArray("/dev/zero") << false << QByteArray();
}

void DiskDialogTest::addingRefusesNamesThePlaylistFileCannotHold() {
    QFETCH(QByteArray, name);
    QFETCH(bool, create);
    QFETCH(QByteArray, reason);
    const std::string path =
        name.startsWith('/') ? name.toStdString() : RawPath(name.toStdString());
    if (create)
        WriteFileBytes(path, "");
    Create();
    const std::function<void()> ways[] = {
        [&] { Dialog->AddFileByPath(path, "No track info available"); }, // as the hand-over does
        [&] {
            const char* argv[] = {"vorkalin", path.c_str()};
            KeepCommandLine(2, argv);
            Dialog->AddCommandLineFiles();
            KeepCommandLine(0, nullptr);
        },
        [&] { Drop(QByteArray::fromStdString(FileUrlOf(path)) + "\r\n"); },
        [&] {
            Dialogs->ModuleAnswers.push_back(std::vector<std::string>{path});
            Dialog->Command(cmd::DiskAddFile);
        },
        [&] { Dialog->PlayFile(path); }, // as the remote control's OpenUri does
    };
    std::string escaped = path;
    for (std::size_t at = 0; (at = escaped.find_first_of("\n\r", at)) != std::string::npos;)
        escaped.replace(at, 1, escaped[at] == '\n' ? "\\n" : "\\r");
    const std::string line =
        reason.isEmpty() ? std::string()
                         : "vorkalin: " + escaped +
                               " is not added to the playlist: " + reason.toStdString() + "\n";
    int way = 0;
    for (const auto& add : ways) {
        for (const int warn : {0, 1}) {
            Config.WarnOnBadFile = warn;
            Dialogs->Errors.clear();
            const std::string said = StandardErrorOf(add);
            const QByteArray where =
                "way " + QByteArray::number(way) + ", warn " + QByteArray::number(warn);
            QVERIFY2(Rows() == 1 && Player->GetCount() == 0, where.constData());
            QVERIFY2(said == (warn ? std::string() : line),
                     (where + ": " + QByteArray::fromStdString(said)).constData());
            const std::vector<std::string> boxes =
                warn && !reason.isEmpty()
                    ? std::vector<std::string>{"Could not load module. File is corrupt or not "
                                               "existent!"}
                    : std::vector<std::string>{};
            QVERIFY2(Dialogs->Errors == boxes, where.constData());
        }
        ++way;
    }
}

// The stored playlist file is something else: it is left as it is, and the run's list goes to
// the first free "<name>-<n>.VPL" beside it, which the caption shows and the exit writes. The box
// that says so comes once the event loop runs, over the shown windows.
void DiskDialogTest::aStoredFileThatIsNoPlaylistIsKeptBesideIt_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("bytes"); // empty: a folder
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QByteArray>("spare");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("module") << QByteArray("song.xm") << QByteArray("Extended Module: \0\x1a", 19)
                            << QStringList{} << QByteArray("song-1.VPL")
                            << QByteArray("it holds binary data");
    QTest::newRow("text with one entry line")
        << QByteArray("notes.VPL")
        << "Dear diary,\n" + QByteArray(60000, 'x') + "\n'/a.mod','A'\r\r\n"
        << QStringList{"notes-1.VPL", "notes-3.VPL"} << QByteArray("notes-2.VPL")
        << QByteArray("line 1 is no playlist entry");
    QTest::newRow("folder") << QByteArray("lists.VPL") << QByteArray() << QStringList{}
                            << QByteArray("lists-1.VPL") << QByteArray("not a regular file");
}

void DiskDialogTest::aStoredFileThatIsNoPlaylistIsKeptBesideIt() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, taken);
    QFETCH(QByteArray, spare);
    QFETCH(QByteArray, reason);
    const std::string refused = Path(stored.toStdString());
    if (bytes.isEmpty())
        QVERIFY(QDir().mkdir(QString::fromStdString(refused)));
    else
        WriteFileBytes(refused, bytes.toStdString());
    for (const QString& name : taken)
        WriteFileBytes(Path(name.toStdString()), "'/kept.mod','Kept'\r\r\n");
    const std::string list = Path(spare.toStdString());
    std::strcpy(Config.PlaylistPath, refused.c_str());
    const std::string a = MakeModule("a.mod");
    const char* argv[] = {"vorkalin", a.c_str()};
    KeepCommandLine(2, argv);

    const std::string said = StandardErrorOf([this] { Create(); });
    QCOMPARE(FileNames(), QStringList{"a.mod"});
    QCOMPARE(Player->GetListFile(), list);
    QCOMPARE(Frame.Caption, "vorKalin - [" + QString::fromLatin1(spare).chopped(4) + "]");
    const std::string text = "The playlist file " + refused + " is no playlist (" +
                             reason.toStdString() + "); it is left as it is. This run's playlist " +
                             "is kept in " + list + ".";
    QVERIFY2(said.find(text) != std::string::npos, said.c_str());
    QVERIFY(Dialogs->Errors.empty()); // not before the windows are up
    QTRY_COMPARE(Dialogs->Errors.size(), 1u);
    QCOMPARE(Dialogs->Errors.front(), text);

    // Edits reach the new file at the exit; the refused one stays as it was.
    Dialog->AddFileByPath(MakeModule("b.mod"), "No track info available");
    Dialog->CleanupWindow();
    QCOMPARE(ReadFileBytes(list), "'" + a + "','Title of a.mod'\r\r\n'" + Path("b.mod") +
                                      "','No track info available'\r\r\n");
    QCOMPARE(std::string(Config.PlaylistPath), list);
    if (!bytes.isEmpty())
        QCOMPARE(QByteArray::fromStdString(ReadFileBytes(refused)), bytes);
    for (const QString& name : taken)
        QCOMPARE(ReadFileBytes(Path(name.toStdString())), std::string("'/kept.mod','Kept'\r\r\n"));
    QCOMPARE(Dialogs->Errors.size(), 1u);

    // Save writes the new file too, and New/Open writes it before it leaves it.
    Dialog->Command(cmd::Empty);
    Dialog->Command(cmd::DiskSave);
    QCOMPARE(ReadFileBytes(list), std::string());
    Dialog->AddFileByPath(a, "A");
    Dialogs->ListAnswers.push_back(Path("other.VPL"));
    Dialog->Command(cmd::DiskNewOpen);
    QCOMPARE(ReadFileBytes(list), "'" + a + "','A'\r\r\n");
    QCOMPARE(Dialogs->Errors.size(), 1u);
}

// Where "<name>-1.VPL" would not fit the settings field, the data folder takes the list (and is
// made for it); where nothing fits, the box says so, and the exit writes nothing.
void DiskDialogTest::aSpareNameThatDoesNotFitGoesToTheDataFolderOrNowhere() {
    std::string deep = Path("") + "/";
    deep += std::string(250 - deep.size(), 'd');
    QVERIFY(QDir().mkpath(QString::fromStdString(deep)));
    const std::string refused = deep + "/list.VPL";
    QCOMPARE(refused.size(), 259u);
    const std::string garbage = "not a playlist\n";
    WriteFileBytes(refused, garbage);
    std::strcpy(Config.PlaylistPath, refused.c_str());
    StandardErrorOf([this] { Create(); });
    const std::string list = Path("data/vorkalin/list-1.VPL");
    QCOMPARE(Player->GetListFile(), list);
    QCOMPARE(Frame.Caption, QStringLiteral("vorKalin - [list-1]"));
    QTRY_COMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY2(Dialogs->Errors[0].find("is kept in " + list) != std::string::npos,
             Dialogs->Errors[0].c_str());
    Dialog->AddFileByPath(MakeModule("a.mod"), "A");
    Dialog->CleanupWindow();
    QCOMPARE(ReadFileBytes(list), "'" + Path("a.mod") + "','A'\r\r\n");
    QCOMPARE(QFileInfo(QString::fromStdString(Path("data/vorkalin"))).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(Dialogs->Errors.size(), 1u);

    // Nowhere to go: no name, no caption, nothing written at the exit.
    Dialog.reset();
    Player = std::make_unique<lpMIDASPlayer>(*Sound);
    Frame.Caption.clear();
    qputenv("XDG_DATA_HOME", QByteArray("/") + QByteArray(250, 'x'));
    std::strcpy(Config.PlaylistPath, refused.c_str());
    StandardErrorOf([this] { Create(); });
    QCOMPARE(Player->GetListFile(), std::string());
    QCOMPARE(Frame.Caption, QString());
    QTRY_COMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY2(Dialogs->Errors[0].find("use Save As to keep it") != std::string::npos,
             Dialogs->Errors[0].c_str());
    Dialog->AddFileByPath(Path("a.mod"), "A");
    const std::string said = StandardErrorOf([this] { Dialog->CleanupWindow(); });
    QCOMPARE(said, std::string());
    QCOMPARE(Dialogs->Errors.size(), 1u);
    QCOMPARE(ReadFileBytes(refused), garbage);
    QCOMPARE(Config.PlaylistPath[0], '\0');
}

// A start folder too long for the settings field keeps the default playlist in the data folder;
// with a data folder too long as well there is no playlist file, and no box at the exit.
void DiskDialogTest::aLongStartFolderKeepsTheListInTheDataFolder() {
    std::string start = Path("") + "/";
    start += std::string(248 - start.size(), 's');
    QCOMPARE(start.size(), 248u);
    SetConfigDefaults(Config, start);
    const std::string list = Path("data/vorkalin/vorKalin.VPL");
    QCOMPARE(std::string(Config.PlaylistPath), list);
    Create();
    Dialog->AddFileByPath(MakeModule("a.mod"), "A");
    Dialog->CleanupWindow();
    QCOMPARE(ReadFileBytes(list), "'" + Path("a.mod") + "','A'\r\r\n");
    QVERIFY(Dialogs->Errors.empty());

    Dialog.reset();
    Player = std::make_unique<lpMIDASPlayer>(*Sound);
    qputenv("XDG_DATA_HOME", QByteArray("/") + QByteArray(250, 'x'));
    SetConfigDefaults(Config, start);
    QCOMPARE(Config.PlaylistPath[0], '\0');
    Create();
    Dialog->AddFileByPath(Path("a.mod"), "A");
    const std::string said = StandardErrorOf([this] {
        Dialog->CleanupWindow(true);
        QCoreApplication::processEvents();
    });
    QCOMPARE(said, std::string());
    QVERIFY(Dialogs->Errors.empty());
    QCOMPARE(Config.PlaylistPath[0], '\0');
}

void DiskDialogTest::saveAsAndWriteFailures() {
    const std::string a = MakeModule("a.mod");
    Player->AddEntry(a, "A");
    Create();
    const std::string other = Path("other.VPL");
    Dialogs->ListAnswers.push_back(other);
    Dialog->Command(cmd::DiskSaveAs);
    // Set-up played the title at the stored index 0, which took over the module's title.
    QCOMPARE(ReadFileBytes(other), "'" + a + "','Title of a.mod'\r\r\n");
    QCOMPARE(Frame.Caption, QStringLiteral("vorKalin - [other]"));
    QVERIFY(Dialogs->Errors.empty());
    // A file that cannot be written is said, naming it; the list keeps the name.
    const std::string blocked = Path("missing/folder/list.VPL");
    Dialogs->ListAnswers.push_back(blocked);
    Dialog->Command(cmd::DiskSaveAs);
    QCOMPARE(Dialogs->Errors.size(), 1u);
    QVERIFY(Dialogs->Errors[0].find(blocked) != std::string::npos);
    QVERIFY(Dialogs->Errors[0].find("No such file or directory") != std::string::npos);
    Dialog->Command(cmd::DiskSave);
    QCOMPARE(Dialogs->Errors.size(), 2u);
    Dialog->CleanupWindow(true);
    QCOMPARE(Dialogs->Errors.size(), 3u);
    // No one to confirm a box (a signal, the session's end): standard error only.
    const std::string said = StandardErrorOf([this] { Dialog->CleanupWindow(false); });
    QCOMPARE(Dialogs->Errors.size(), 3u);
    QCOMPARE(said, "vorkalin: cannot write the playlist file " + blocked +
                       ": No such file or directory\n");
}

void DiskDialogTest::retrieveNames() {
    Create();
    Dialog->Command(cmd::RetrieveNames); // an empty playlist: the box comes and goes
    QCOMPARE(Rows(), 1);
    const std::string a = MakeModule("a.mod");
    const std::string gone = Path("gone.mod");
    Player->AddEntry(a, "Old name");
    Player->AddEntry(gone, "Name from the list file");
    Dialog->FillList();
    Dialog->Command(cmd::RetrieveNames);
    QCOMPARE(Cell(1, TPlaylistModel::ModuleName), QStringLiteral("Title of a.mod"));
    QCOMPARE(Cell(2, TPlaylistModel::ModuleName), QStringLiteral("No track info available"));
    QCOMPARE(Sound->LiveModuleCount(), 0);
}

// While the names are read, the wait box shows its text above the windows and the pointer is
// the wait cursor; afterwards both are gone.
void DiskDialogTest::retrievingNamesShowsTheWaitBoxAndCursor() {
    Player->AddEntry(MakeModule("a.mod"), "Old name");
    Create();
    QStringList texts;
    bool onTop = false;
    bool waitCursor = false;
    // The box paints itself before the reading starts; a timer due at once runs meanwhile.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName() != QLatin1String("DLG_1"))
                continue;
            onTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            for (const QLabel* label : window->findChildren<QLabel*>())
                texts << label->text();
        }
        waitCursor = QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    Dialog->Command(cmd::RetrieveNames);
    QCOMPARE(texts, QStringList{QStringLiteral("Please wait, while reading song titles...")});
    QVERIFY(onTop);
    QVERIFY(waitCursor);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible() || window->objectName() != QLatin1String("DLG_1"));
}

void DiskDialogTest::loadNamesOnSelection() {
    Config.LoadNamesOnSelection = 1;
    const std::string a = MakeModule("a.mod");
    Player->AddEntry(a, "From the list");
    Create();
    QCOMPARE(Cell(1, TPlaylistModel::ModuleName), QStringLiteral("Title of a.mod"));
    Dialog->AddFileByPath(MakeModule("b.mod"), "No track info available");
    QCOMPARE(Cell(2, TPlaylistModel::ModuleName), QStringLiteral("Title of b.mod"));
}

void DiskDialogTest::instrumentsAndTrayFollowTheLoadedModule_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("image");

    const QStringList first{QStringLiteral("kick"), QStringLiteral("snare")};
    const QStringList second{QStringLiteral("bass"), QStringLiteral("lead"), QStringLiteral("pad")};
    const QStringList none{QStringLiteral("No instruments available.")};
    const int play = static_cast<int>(TrayIcon::Image::Play);
    const int nothing = static_cast<int>(TrayIcon::Image::Nothing);
    QTest::newRow("play another title") << "play" << second << play;
    QTest::newRow("empty") << "empty" << none << nothing;
    QTest::newRow("delete the current title") << "delete" << none << nothing;
    QTest::newRow("the tick shows the next title") << "tick" << second << play;
    QTest::newRow("names read while playing") << "names" << first << play;
}

void DiskDialogTest::instrumentsAndTrayFollowTheLoadedModule() {
    QFETCH(QString, action);
    QFETCH(QStringList, lines);
    QFETCH(int, image);

    Player->AddEntry(MakeModuleWithInstruments("a.mod", {"kick", "snare"}), "x");
    Player->AddEntry(MakeModuleWithInstruments("b.mod", {"bass", "lead", "pad"}), "y");
    FakeTrayIcon tray;
    TMainDialog mainDialog(*Player, Config, tray);
    TInstrDialog instruments(*Player);
    instruments.SetupWindow();
    Create();
    // The first title plays and is shown everywhere.
    Player->PlayAt(0);
    mainDialog.EvTimer(kTimerId);
    auto shownLines = [&] {
        QStringList shown;
        for (int i = 0; i < instruments.InstrList()->count(); ++i)
            shown << instruments.InstrList()->item(i)->text();
        return shown;
    };
    QCOMPARE(shownLines(), (QStringList{"kick", "snare"}));
    QCOMPARE(tray.CurrentImage, TrayIcon::Image::Play);

    if (action == QLatin1String("play")) {
        Target(2);
        Dialog->Command(cmd::DiskPlay);
    } else if (action == QLatin1String("empty")) {
        Dialog->Command(cmd::Empty);
    } else if (action == QLatin1String("delete")) {
        Target(1);
        Dialog->Command(cmd::DiskDelete);
    } else if (action == QLatin1String("tick")) {
        Player->PlayAt(1);
        mainDialog.EvTimer(kTimerId);
    } else if (action == QLatin1String("names")) {
        Dialog->Command(cmd::RetrieveNames);
        QCOMPARE(Cell(2, TPlaylistModel::ModuleName), QStringLiteral("Title of b.mod"));
        // Whatever rebuilds the list next still shows the playing module's instruments.
        mainDialog.EvTimer(kTimerId);
        instruments.UpdateInstruments();
    }

    QCOMPARE(shownLines(), lines);
    QCOMPARE(static_cast<int>(tray.CurrentImage), image);
    // The next tick keeps both and gives the tip the position, or "n/a" with nothing loaded.
    mainDialog.EvTimer(kTimerId);
    QCOMPARE(shownLines(), lines);
    QCOMPARE(static_cast<int>(tray.CurrentImage), image);
    if (image == static_cast<int>(TrayIcon::Image::Nothing))
        QCOMPARE(tray.Tip, QStringLiteral("n/a"));
    else
        QVERIFY2(tray.Tip.endsWith(QStringLiteral(" - 1/20")), qPrintable(tray.Tip));
}

QTEST_MAIN(DiskDialogTest)
// The real file dialog of "Add file": the filters let modules through whatever the letter case
// of their names, and nothing else.
// The default filter shows the three classic formats; "All modules" every format the sound
// library plays; both in any letter case.
void DiskDialogTest::moduleFileDialogShowsModulesInAnyLetterCase() {
    for (const char* name :
         {"LOUD.MOD", "quiet.mod", "Mixed.S3m", "tune.xm", "notes.txt", "song.IT", "x.669"})
        WriteFileBytes(Path(name), "x");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Folder->path()));
    QStringList filters;
    QStringList shown;
    QStringList shownByAll;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(view != nullptr);
        filters = dialog->nameFilters();
        const auto read = [view](int atLeast) {
            // The folder is read in the background; a view that never fills fails the comparison.
            (void)QTest::qWaitFor(
                [&] { return view->model()->rowCount(view->rootIndex()) >= atLeast; }, 5000);
            QTest::qWait(100);
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            names.sort(Qt::CaseInsensitive);
            return names;
        };
        shown = read(4);
        dialog->selectNameFilter(filters.value(1));
        shownByAll = read(6);
        dialog->reject();
    });
    QtPlaylistDialogs dialogs({"mod", "s3m", "xm", "it"});
    const auto chosen = dialogs.AskModuleFiles(nullptr);
    QDir::setCurrent(before);
    QVERIFY(!chosen);
    QCOMPARE(filters.mid(0, 2), (QStringList{"All Modules (*.mod *.s3m *.xm)",
                                             "All modules (*.mod *.s3m *.xm *.it)"}));
    QCOMPARE(filters.last(), QStringLiteral("All files (*)"));
    QCOMPARE(shown, (QStringList{"LOUD.MOD", "Mixed.S3m", "quiet.mod", "tune.xm"}));
    QCOMPARE(shownByAll, (QStringList{"LOUD.MOD", "Mixed.S3m", "quiet.mod", "song.IT", "tune.xm"}));
}

// A folder, however it comes, adds the module files under it in the byte order of their paths
// (subfolders too; hidden names, links to folders and other files left out), and a file named
// after it comes after them; command-line files come before the playlist file's entries.
void DiskDialogTest::aFolderAddsItsModuleFilesInOrder_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"add", "drop", "command line", "play"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void DiskDialogTest::aFolderAddsItsModuleFilesInOrder() {
    QFETCH(QString, way);
    QVERIFY(QDir(Folder->path()).mkdir(QStringLiteral("tree")));
    const std::string root = Path("tree");
    std::vector<std::string> expected;
    for (const std::string& name : MakeModuleTree(root))
        expected.push_back(root + "/" + name);
    // A format beyond the classic three that the sound library says it plays.
    WriteFileBytes(root + "/a/Z.669", "");
    expected.push_back(root + "/a/Z.669");
    std::sort(expected.begin(), expected.end());
    const std::string after = MakeModule("after.mod");
    expected.push_back(after);
    if (way == QLatin1String("command line")) {
        const std::string listed = MakeModule("listed.mod");
        const std::string list = Path("list.VPL");
        WriteFileBytes(list, "'" + listed + "','Listed'\r\r\n");
        std::strcpy(Config.PlaylistPath, list.c_str());
        const char* argv[] = {"vorkalin", root.c_str(), after.c_str()};
        KeepCommandLine(3, argv);
        Create();
        QVERIFY(!Dialog->IsAdding());
        expected.push_back(listed);
    } else {
        Create();
        if (way == QLatin1String("add")) {
            Dialog->AddFileByPath(root, TDiskDialog::kNoTrackInfo);
            Dialog->AddFileByPath(after, TDiskDialog::kNoTrackInfo);
        } else if (way == QLatin1String("drop")) {
            Drop(QByteArray::fromStdString(FileUrlOf(after) + "\r\n" + FileUrlOf(root) + "\r\n"));
        } else {
            Sound->SetModule(expected.front(), RecordingSoundLibrary::Module{});
            Dialog->PlayFile(root);
            QVERIFY(Player->GetCurrent() != nullptr);
            QCOMPARE(Player->GetCurrent()->GetPath(), expected.front());
            QVERIFY(Player->HasState(psPlaying));
            Dialog->AddFileByPath(after, TDiskDialog::kNoTrackInfo);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Dialog->IsAdding(), 10000);
    QCOMPARE(Paths(), expected);
    QCOMPARE(Rows(), static_cast<int>(expected.size()) + 1);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A large folder is added in slices: the event loop runs between them, the wait cursor shows
// until the last file is in, and a file named after the folder still comes last. Empty forgets
// the files still waiting.
void DiskDialogTest::aLargeFolderIsAddedInSlices_data() {
    QTest::addColumn<bool>("empty");
    QTest::newRow("to the end") << false;
    QTest::newRow("emptied") << true;
}

void DiskDialogTest::aLargeFolderIsAddedInSlices() {
    QFETCH(bool, empty);
    constexpr int kFiles = 20000;
    QVERIFY(QDir(Folder->path()).mkdir(QStringLiteral("large")));
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "large/%05d.mod", i);
        WriteFileBytes(Path(name), "");
        expected.push_back(Path(name));
    }
    const std::string after = MakeModule("after.xm");
    expected.push_back(after);
    Create();
    Dialog->AddFileByPath(Path("large"), TDiskDialog::kNoTrackInfo);
    Dialog->AddFileByPath(after, TDiskDialog::kNoTrackInfo);
    QVERIFY(Dialog->IsAdding());
    QVERIFY(Player->GetCount() < kFiles);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    if (empty) {
        Dialog->CmdEmpty();
        QVERIFY(!Dialog->IsAdding());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QTest::qWait(50);
        QCOMPARE(Player->GetCount(), 0);
        return;
    }
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!Dialog->IsAdding(), 30000);
    QVERIFY(turns > 0);
    QCOMPARE(Paths(), expected);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

#include "disk_dialog_test.moc"
