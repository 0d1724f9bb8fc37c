// The playlist window's commands: the context menu, the double-click, drops, the playlist file
// commands and the adding of single files.

#include "ui/playlist/tdisk_dialog.h"

#include "engine/lp_midas_player.h"
#include "engine/playlist_file.h"
#include "platform/command_line.h"
#include "platform/current_directory.h"
#include "resources/command_ids.h"
#include "settings/binary_config.h"
#include "ui/auxiliary/tinstr_dialog.h"
#include "ui/main/tmain_dialog.h"
#include "ui/menu_builder.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QUrl>

#include <sys/stat.h>

namespace {

constexpr const char* kBadFileText = "Could not load module. File is corrupt or not existent!";

// The local files of a drop's raw text/uri-list, in the drop's order: "file://" entries
// percent-decoded straight to bytes, so a name that is not valid UTF-8 survives.
std::vector<std::string> LocalFilesOfUriList(const QByteArray& list) {
    std::vector<std::string> files;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (!url.isLocalFile())
            continue;
        QByteArray path = line.mid(line.indexOf(':') + 1);
        // file:///path and file://localhost/path name the same local file.
        if (path.startsWith("//"))
            path = path.mid(path.indexOf('/', 2));
        files.push_back(QByteArray::fromPercentEncoding(path).toStdString());
    }
    return files;
}

// A playlist file name must fit the settings field with its terminating zero.
constexpr std::size_t kMaxListFileName = sizeof(TBinaryConfig::PlaylistPath) - 1;

} // namespace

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
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void TDiskDialog::AddFileByPath(const std::string& path, std::string_view initialName) {
    if (!FileExists(path))
        return;
    const bool wasEmpty = Player_.GetCount() == 0;
    lpDMM* entry = Player_.AddEntry(path, initialName);
    if (entry == nullptr)
        return;
    InsertEntryRow(entry);
    // ">>", "<<" and "=>" follow whether the playlist holds anything.
    if (wasEmpty && MainDialog != nullptr)
        MainDialog->UpdateTransportState();
}

void TDiskDialog::PlayFile(const std::string& path) {
    AddFileByPath(path, kNoTrackInfo);
    lpDMM* entry = Player_.FindByPath(path);
    if (entry == nullptr)
        return;
    TargetEntry_ = entry;
    PlayTarget();
}

void TDiskDialog::AddCommandLineFiles() {
    const std::string here = CurrentDirectory().value_or(".");
    for (const std::string& name : CommandLineFiles())
        AddFileByPath(AbsoluteName(name, here), kNoTrackInfo);
}

void TDiskDialog::AddDroppedFiles(const std::vector<std::string>& paths) {
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        AddFileByPath(*it, kNoTrackInfo);
}

void TDiskDialog::CmdAddFile() {
    const std::optional<std::vector<std::string>> files = Dialogs_->AskModuleFiles(this);
    if (!files)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string& file : *files)
        AddFileByPath(file, kNoTrackInfo);
    QApplication::restoreOverrideCursor();
}

// ---- Playing and deleting -------------------------------------------------------------------

void TDiskDialog::TargetRowAt(QPoint viewportPos) {
    const QModelIndex index = ListWindow_->indexAt(viewportPos);
    TargetEntry_ = index.isValid() ? Model_->EntryOfRow(index.row()) : nullptr;
}

void TDiskDialog::CmdPlay() {
    PlayTarget();
}

void TDiskDialog::PlayTarget() {
    Player_.PlayEntry(TargetEntry_);
    if (!Player_.HasState(psLoaded) && Config_.WarnOnBadFile != 0)
        Dialogs_->ShowError(this, kBadFileText);
    MarkCurrentTitle();
    RefreshOtherWindows();
}

void TDiskDialog::CmdDelete() {
    const lpDMM* target = TargetEntry_;
    const bool wasCurrent = target != nullptr && target == Player_.GetCurrent();
    // The row goes first: once the engine has destroyed the entry, only its identity is left.
    const int row = FindRow(target);
    Player_.Remove(target);
    if (row != -1)
        Model_->RemoveRowAt(row);
    TargetEntry_ = nullptr; // gone: nothing may act on it again
    if (wasCurrent) {
        Player_.UnloadCurrent();
        MarkCurrentTitle();
        RefreshOtherWindows();
    } else if (Player_.GetCount() == 0 && MainDialog != nullptr) {
        MainDialog->UpdateTransportState();
    }
}

// ---- Playlist files ---------------------------------------------------------------------------

bool TDiskDialog::FitsListFileField(const std::string& name) {
    if (name.size() <= kMaxListFileName)
        return true;
    Dialogs_->ShowError(this, "The playlist file name is too long: " + name);
    return false;
}

bool TDiskDialog::WriteListOrSay() {
    const FileWriteResult written = Player_.WriteList();
    if (!written.ok)
        Dialogs_->ShowError(this, "Could not write the playlist file " + Player_.GetListFile() +
                                      ": " + written.error);
    return written.ok;
}

void TDiskDialog::CmdNewOpen() {
    const std::optional<std::string> chosen = Dialogs_->AskOpenList(this, Player_.GetListFile());
    if (!chosen || !FitsListFileField(*chosen))
        return;
    if (const std::optional<std::string> why = WhyNotAPlaylistFile(*chosen)) {
        Dialogs_->ShowError(this, "Cannot open " + *chosen + " as a playlist: " + *why);
        return;
    }
    if (!KeepListFileAtExit_)
        WriteListOrSay();
    KeepListFileAtExit_ = false;
    Player_.UnloadCurrent();
    Player_.ClearList();
    Player_.ReadList(*chosen);
    FillList();
    UpdateMainCaption();
    RefreshOtherWindows();
}

void TDiskDialog::CmdSave() {
    WriteListOrSay();
}

void TDiskDialog::CmdSaveAs() {
    const std::optional<std::string> chosen = Dialogs_->AskSaveList(this, Player_.GetListFile());
    if (!chosen || !FitsListFileField(*chosen))
        return;
    Player_.SetListFile(*chosen);
    KeepListFileAtExit_ = false;
    WriteListOrSay();
    UpdateMainCaption();
}

void TDiskDialog::CmdEmpty() {
    Player_.UnloadCurrent();
    Player_.ClearList();
    FillList();
    RefreshOtherWindows();
}

void TDiskDialog::RefreshOtherWindows() {
    if (InstrDialog != nullptr)
        InstrDialog->UpdateInstruments();
    if (MainDialog != nullptr)
        MainDialog->UpdateModuleInfo();
}

// ---- Mouse, context menu and drops ------------------------------------------------------------

void TDiskDialog::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
    event->accept();
}

void TDiskDialog::ShowContextMenu(QPoint globalPos) {
    TargetRowAt(ListWindow_->viewport()->mapFromGlobal(globalPos));
    for (const int id : {cmd::DiskPlay, cmd::DiskDelete}) {
        if (QAction* action = FindMenuAction(ContextMenu_, id))
            action->setEnabled(TargetEntry_ != nullptr);
    }
    ContextMenu_->popup(globalPos);
}

bool TDiskDialog::eventFilter(QObject* watched, QEvent* event) {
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
        const QByteArray list = drop->mimeData()->data(QStringLiteral("text/uri-list"));
        drop->acceptProposedAction();
        AddDroppedFiles(LocalFilesOfUriList(list));
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
