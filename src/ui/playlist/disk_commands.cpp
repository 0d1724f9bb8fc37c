// The playlist window's commands: the context menu, the double-click, drops, the playlist file
// commands and the adding of single files.

#include "ui/playlist/tdisk_dialog.h"

#include "engine/lp_midas_player.h"
#include "engine/playlist_file.h"
#include "platform/command_line.h"
#include "platform/data_folder.h"
#include "platform/entry_file.h"
#include "platform/file_url.h"
#include "platform/module_folder.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "ui/main/tmain_dialog.h"
#include "ui/menu_builder.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Shown both for a file refused on adding and for a title that fails to load, when WarnOnBadFile
// is set.
constexpr const char* kBadFileText = "Could not load module. File is corrupt or not existent!";

// The local files of a drop's raw text/uri-list, in the drop's order: "file:" URLs of this
// machine percent-decoded straight to bytes, so a name that is not valid UTF-8 survives.
std::vector<std::string> LocalFilesOfUriList(const QByteArray& list) {
    std::vector<std::string> files;
    for (QByteArray line : list.split('\n')) {
        // Trimming also removes the carriage return of lines ending in CRLF. Lines starting with
        // '#' are comment lines in text/uri-list.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // URLs that are not local file paths give no path and are skipped.
        if (std::optional<std::string> path =
                LocalPathOfFileUrl(std::string_view(line.constData(), line.size())))
            files.push_back(std::move(*path));
    }
    return files;
}

// A playlist file name must fit the settings field with its terminating zero.
constexpr std::size_t kMaxListFileName = sizeof(TBinaryConfig::PlaylistPath) - 1;

} // namespace

// Both the forwarded and the direct New/Open command run the same handler.
const ResponseRow<TDiskDialog> TDiskDialog::ResponseTable[] = {
    {cmd::DiskPlay, &TDiskDialog::CmdPlay},
    {cmd::DiskAddFile, &TDiskDialog::CmdAddFile},
    {cmd::DiskDelete, &TDiskDialog::CmdDelete},
    {cmd::DiskNewOpenForwarded, &TDiskDialog::CmdNewOpen},
    {cmd::DiskNewOpen, &TDiskDialog::CmdNewOpen},
    {cmd::DiskSave, &TDiskDialog::CmdSave},
    {cmd::DiskSaveAs, &TDiskDialog::CmdSaveAs},
    {cmd::Empty, &TDiskDialog::CmdEmpty},
    {cmd::RetrieveNames, &TDiskDialog::CmdRetrieveNames},
};

bool TDiskDialog::Command(int id) {
    return RunResponse<TDiskDialog>(*this, ResponseTable, id);
}

// ---- Adding files ---------------------------------------------------------------------------

bool TDiskDialog::FileExists(const std::string& path) {
    // A refused file still counts as existing; only a missing one does not.
    return CheckEntryFile(path).verdict != EntryFileCheck::Verdict::Missing;
}

void TDiskDialog::AddFileByPath(const std::string& path, std::string_view initialName) {
    // Folders are checked first, so any path the folder check does not report missing goes to the
    // folder walker.
    if (CheckEntryFolder(path).verdict != EntryFileCheck::Verdict::Missing) {
        AddFolder(path);
        return;
    }
    // While files or folders are waiting, a single file queues behind them, so the playlist keeps
    // the order of adding. A null walker marks the entry as a single file.
    if (!Backlog_.empty()) {
        Backlog_.push_back({path, std::string(initialName), nullptr});
        return;
    }
    AddEntryFile(path, initialName);
}

void TDiskDialog::SayRefused(const std::string& path, const std::string& reason) {
    // With warnings on, the user sees the fixed text. Otherwise the specific reason goes to
    // standard error.
    if (Config_.WarnOnBadFile != 0)
        Dialogs_->ShowError(this, kBadFileText);
    else
        std::fprintf(stderr, "vorkalin: %s is not added to the playlist: %s\n",
                     OneLineName(path).c_str(), reason.c_str());
}

void TDiskDialog::AddEntryFile(const std::string& path, std::string_view initialName) {
    const EntryFileCheck check = CheckEntryFile(path);
    // A missing file is skipped without a message; only a refused one is reported.
    if (check.verdict == EntryFileCheck::Verdict::Missing)
        return;
    if (check.verdict == EntryFileCheck::Verdict::Refused) {
        SayRefused(path, check.reason);
        return;
    }
    // Taken before adding, since afterwards the count is never 0.
    const bool wasEmpty = Player_.GetCount() == 0;
    lpDMM* entry = Player_.AddEntry(path, initialName);
    if (entry == nullptr)
        return;
    InsertEntryRow(entry);
    // ">>", "<<" and "=>" follow whether the playlist holds anything.
    if (wasEmpty && MainDialog != nullptr)
        MainDialog->UpdateTransportState();
}

std::unique_ptr<ModuleFolderWalker> TDiskDialog::StartFolder(const std::string& folder) {
    const EntryFileCheck check = CheckEntryFolder(folder);
    if (check.verdict == EntryFileCheck::Verdict::Missing)
        return nullptr;
    if (check.verdict == EntryFileCheck::Verdict::Refused) {
        SayRefused(folder, check.reason);
        return nullptr;
    }
    // The walker is given the player's supported extensions to pick module files by.
    return std::make_unique<ModuleFolderWalker>(folder, Player_.GetSupportedExtensions());
}

void TDiskDialog::AddFolder(const std::string& folder) {
    std::unique_ptr<ModuleFolderWalker> walker = StartFolder(folder);
    if (walker == nullptr)
        return;
    // The folder joins the back of the queue with a walker of its own, and the slices are asked to
    // run.
    Backlog_.push_back({folder, std::string(kNoTrackInfo), std::move(walker)});
    Slices_.Run();
}

void TDiskDialog::AddNextWaiting() {
    // Needs a non-empty Backlog_. Each call does one step: it adds one waiting file or advances
    // the front folder by one step.
    PendingFile& front = Backlog_.front();
    if (front.walker == nullptr) {
        // Moved out before pop_front, because `front` refers into the deque and the pop destroys
        // it.
        const PendingFile file = std::move(front);
        Backlog_.pop_front();
        AddEntryFile(file.path, file.initialName);
        return;
    }
    std::string file;
    switch (front.walker->Next(file)) {
    case ModuleFolderWalker::Step::File:
        AddEntryFile(file, kNoTrackInfo);
        break;
    case ModuleFolderWalker::Step::Working:
        break;
    case ModuleFolderWalker::Step::Done:
        // Cut reports that the walker stopped at kMaxFolderFiles files; the message names where it
        // stopped.
        if (front.walker->Cut())
            std::fprintf(stderr,
                         "vorkalin: %s holds more than %zu module files; only the first %zu are "
                         "added, up to the one before %s\n",
                         OneLineName(front.path).c_str(), kMaxFolderFiles, kMaxFolderFiles,
                         OneLineName(front.walker->StoppedAt()).c_str());
        Backlog_.pop_front();
        break;
    }
}

void TDiskDialog::FinishAdding() {
    Slices_.Finish();
}

void TDiskDialog::DropWaitingFiles() {
    // The slices stop first, then every queued file and folder walker is dropped.
    Slices_.Stop();
    Backlog_.clear();
}

void TDiskDialog::PlayFile(const std::string& path) {
    // Starts as the given path; for a folder it becomes the folder's first module file.
    std::string file = path;
    std::unique_ptr<ModuleFolderWalker> walker;
    if (CheckEntryFolder(path).verdict != EntryFileCheck::Verdict::Missing) {
        // The first file is wanted at once; the rest of the folder follows in slices.
        walker = StartFolder(path);
        if (walker == nullptr)
            return;
        ModuleFolderWalker::Step step = ModuleFolderWalker::Step::Working;
        // Steps synchronously until the first file or the end. Done here means the folder holds no
        // module file, so nothing is played.
        while (step == ModuleFolderWalker::Step::Working)
            step = walker->Next(file);
        if (step == ModuleFolderWalker::Step::Done)
            return;
    }
    // The first file is added before the rest of the folder is queued, so it comes ahead of them.
    AddEntryFile(file, kNoTrackInfo);
    if (walker != nullptr) {
        Backlog_.push_back({path, std::string(kNoTrackInfo), std::move(walker)});
        Slices_.Run();
    }
    // AddEntryFile returns nothing, so the entry is looked up by path. If none is found, nothing
    // plays.
    lpDMM* entry = Player_.FindByPath(file);
    if (entry == nullptr)
        return;
    TargetEntry_ = entry;
    PlayTarget();
}

void TDiskDialog::AddCommandLineFiles() {
    for (const std::string& path : CommandLinePaths())
        AddFileByPath(path, kNoTrackInfo);
    FinishAdding();
}

void TDiskDialog::AddDroppedFiles(const std::vector<std::string>& paths) {
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        AddFileByPath(*it, kNoTrackInfo);
}

void TDiskDialog::CmdAddFile() {
    const std::optional<std::vector<std::string>> files = Dialogs_->AskModuleFiles(this);
    if (!files)
        return;
    // The wait cursor covers the whole adding loop and is restored after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string& file : *files)
        AddFileByPath(file, kNoTrackInfo);
    QApplication::restoreOverrideCursor();
}

// ---- Playing and deleting -------------------------------------------------------------------

void TDiskDialog::TargetRowAt(QPoint viewportPos) {
    const QModelIndex index = ListWindow_->indexAt(viewportPos);
    // A point below the last row gives no valid index and clears the target.
    TargetEntry_ = index.isValid() ? Model_->EntryOfRow(index.row()) : nullptr;
}

void TDiskDialog::CmdPlay() {
    PlayTarget();
}

void TDiskDialog::PlayTarget() {
    Player_.PlayEntry(TargetEntry_);
    // If the player is not loaded after the call, the load failed; the message is shown only when
    // warnings are on.
    if (!Player_.HasState(psLoaded) && Config_.WarnOnBadFile != 0)
        Dialogs_->ShowError(this, kBadFileText);
    ShowCurrentTitle();
}

void TDiskDialog::CmdDelete() {
    const lpDMM* target = TargetEntry_;
    // Decided before Remove, while the current entry can still be compared.
    const bool wasCurrent = target != nullptr && target == Player_.GetCurrent();
    // The row goes first: once the engine has destroyed the entry, only its identity is left.
    const int row = FindRow(target);
    Player_.Remove(target);
    // FindRow gives -1 when the entry has no row, and then the model is left alone.
    if (row != -1)
        Model_->RemoveRowAt(row);
    TargetEntry_ = nullptr; // gone: nothing may act on it again
    // Deleting the playing entry unloads it. Otherwise only an emptied list needs the transport
    // buttons updated.
    if (wasCurrent) {
        Player_.UnloadCurrent();
        ShowCurrentTitle();
    } else if (Player_.GetCount() == 0 && MainDialog != nullptr) {
        MainDialog->UpdateTransportState();
    }
}

// ---- Playlist files ---------------------------------------------------------------------------

bool TDiskDialog::FitsListFileField(const std::string& name) {
    // The limit leaves room for the terminating zero: a 256-byte field allows 255 characters.
    if (name.size() <= kMaxListFileName)
        return true;
    Dialogs_->ShowError(this, "The playlist file name is too long: " + name);
    return false;
}

FileWriteResult TDiskDialog::WriteListFile() {
    const std::string file = Player_.GetListFile();
    const std::string folder = DataFolder();
    // True only for a file directly inside the data folder. With folder /a/data, /a/data/list.pl
    // passes, but /a/data/sub/list.pl and /a/database/list.pl do not.
    const bool inDataFolder = !folder.empty() && file.size() > folder.size() + 1 &&
                              file.compare(0, folder.size(), folder) == 0 &&
                              file[folder.size()] == '/' &&
                              file.find('/', folder.size() + 1) == std::string::npos;
    // The data folder is created only in that case; a failure reports errno's text.
    if (inDataFolder && !MakePrivateFolders(folder))
        return {false, std::strerror(errno)};
    return Player_.WriteList();
}

bool TDiskDialog::WriteListOrSay() {
    const FileWriteResult written = WriteListFile();
    if (!written.ok)
        Dialogs_->ShowError(this, "Could not write the playlist file " + Player_.GetListFile() +
                                      ": " + written.error);
    return written.ok;
}

void TDiskDialog::KeepAwayFromRefusedListFile(const std::string& refused, const std::string& why) {
    // A spare name is looked for in the data folder within the field's length. Without one, the
    // list file is set to an empty name.
    const std::optional<std::string> spare =
        SpareListFileName(refused, DataFolder(), kMaxListFileName);
    Player_.SetListFile(spare.value_or(std::string()));
    std::string text =
        "The playlist file " + refused + " is no playlist (" + why + "); it is left as it is. ";
    if (spare) {
        text += "This run's playlist is kept in " + *spare + ".";
        // The caption changes only when a spare name was set.
        UpdateMainCaption();
    } else {
        text += "No file name for this run's playlist fits the settings: use Save As to keep it.";
    }
    std::fprintf(stderr, "vorkalin: %s\n", OneLineName(text).c_str());
    // Queued: the box comes once the event loop runs, over the windows shown by then.
    QMetaObject::invokeMethod(
        this, [this, text] { Dialogs_->ShowError(this, text); }, Qt::QueuedConnection);
}

void TDiskDialog::CmdNewOpen() {
    const std::optional<std::string> chosen = Dialogs_->AskOpenList(this, Player_.GetListFile());
    if (!chosen || !FitsListFileField(*chosen))
        return;
    // The name's length and its contents are both checked before the current list is touched.
    if (const std::optional<std::string> why = WhyNotAPlaylistFile(*chosen)) {
        Dialogs_->ShowError(this, "Cannot open " + *chosen + " as a playlist: " + *why);
        return;
    }
    // The current list is written before it is cleared. A failed write is reported but does not
    // stop the switch.
    FinishAdding();
    WriteListOrSay();
    Player_.UnloadCurrent();
    Player_.ClearList();
    Player_.ReadList(*chosen);
    FillList();
    UpdateMainCaption();
    ShowCurrentTitle();
}

void TDiskDialog::CmdSave() {
    WriteListOrSay();
}

void TDiskDialog::CmdSaveAs() {
    const std::optional<std::string> chosen = Dialogs_->AskSaveList(this, Player_.GetListFile());
    if (!chosen || !FitsListFileField(*chosen))
        return;
    // The new name is set first so the write goes to it. The name stays even if writing fails.
    Player_.SetListFile(*chosen);
    WriteListOrSay();
    UpdateMainCaption();
}

void TDiskDialog::CmdEmpty() {
    // Waiting files and folders are dropped first, so none of them is added to the emptied list
    // later.
    DropWaitingFiles();
    Player_.UnloadCurrent();
    Player_.ClearList();
    FillList();
    ShowCurrentTitle();
}

void TDiskDialog::ShowCurrentTitle() {
    // Without a main dialog, the list marks the current title itself.
    if (MainDialog != nullptr)
        MainDialog->ShowCurrentTitle();
    else
        MarkCurrentTitle();
}

// ---- Mouse, context menu and drops ------------------------------------------------------------

void TDiskDialog::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
    event->accept();
}

void TDiskDialog::ShowContextMenu(QPoint globalPos) {
    // The pointer is mapped into the list's viewport to pick the row. Play and Delete are disabled
    // over empty space.
    TargetRowAt(ListWindow_->viewport()->mapFromGlobal(globalPos));
    for (const int id : {cmd::DiskPlay, cmd::DiskDelete}) {
        if (QAction* action = FindMenuAction(ContextMenu_, id))
            action->setEnabled(TargetEntry_ != nullptr);
    }
    ContextMenu_->popup(globalPos);
}

bool TDiskDialog::eventFilter(QObject* watched, QEvent* event) {
    // Double-clicks and drops are handled only on the list's viewport; context menus are handled
    // for any watched object.
    const bool onViewport = ListWindow_ != nullptr && watched == ListWindow_->viewport();
    switch (event->type()) {
    case QEvent::ContextMenu:
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonDblClick:
        if (!onViewport)
            break;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // Below the last row there is no index and no double-click signal: that adds a file.
        TargetRowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (TargetEntry_ != nullptr)
            PlayTarget();
        else
            CmdAddFile();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!onViewport)
            break;
        // Only drags carrying text/uri-list are accepted, so other drops are refused from the
        // start.
        if (static_cast<QDropEvent*>(event)->mimeData()->hasFormat(
                QStringLiteral("text/uri-list"))) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop: {
        if (!onViewport)
            break;
        auto* drop = static_cast<QDropEvent*>(event);
        // The raw bytes are kept, so local names that are not valid UTF-8 reach
        // LocalFilesOfUriList intact.
        const QByteArray list = drop->mimeData()->data(QStringLiteral("text/uri-list"));
        drop->acceptProposedAction();
        AddDroppedFiles(LocalFilesOfUriList(list));
        return true;
    }
    default:
        break;
    }
    // Everything not handled above goes on to QDialog.
    return QDialog::eventFilter(watched, event);
}
