#pragma once

#include "engine/lp_dmm.h"
#include "platform/atomic_file.h"
#include "platform/module_folder.h"
#include "ui/playlist/playlist_dialogs.h"

#include "ui/response_table.h"
#include "ui/sliced_work.h"

#include <QDialog>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QTreeView;
class TPlaylistModel;
class lpMIDASPlayer;
struct TBinaryConfig;

// The playlist window's client: the list of the engine's playlist with its add row, the
// current-title mark, the context menu MNU_DISK, drops of files, the playlist file commands and
// the reading of module names.
//
// The list is a view of the engine's playlist (TPlaylistModel): row 0 is the add row
// "[Not in list...]", rows 1 to n show the entries in playlist order. The view is rebuilt as a
// whole (FillList) or patched by one row (InsertEntryRow, and the deletion of a row). Entries
// named by the window between commands (the marked entry, the target of the context menu) are
// only ever compared with the rows' entries, never followed, so they may be gone.
//
// File dialogs and message boxes go through TPlaylistDialogs, which tests replace. The window
// reaches the main dialog, the instruments window and the main frame through MainDialog,
// InstrDialog and MainFrame (each may be null). User-interface thread only.
class TDiskDialog : public QDialog {
    Q_OBJECT

public:
    // The module name of entries added from outside a playlist file.
    static constexpr std::string_view kNoTrackInfo = NoTrackInfoName;

    // Creates the list for DLG_DISK (columns come with SetupWindow) and sets DiskDialog. Nothing
    // is shown yet. `dialogs` defaults to the real Qt dialogs.
    TDiskDialog(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent = nullptr,
                std::unique_ptr<TPlaylistDialogs> dialogs = nullptr);
    ~TDiskDialog() override;

    // Set-up once the window exists: the columns, the command-line files, the playlist file of
    // the settings, the title that was current at the last exit, the context menu, drops, and
    // the rows (FillList).
    //
    // A stored playlist file that exists but is no playlist (engine/playlist_file.h) is left as
    // it is: the run's list takes a spare name beside it (SpareListFileName; the data folder
    // when the name would not fit the settings field), the main frame's caption shows that name,
    // and once the event loop runs (after the windows have been shown) an "Error" box names both
    // files and the reason. When no spare name fits, the list has no file name: the box says
    // that only Save As keeps it, and the exit writes nothing.
    void SetupWindow();
    // Clean-up before the window goes: writes the playlist file (a failure is said on standard
    // error, and in an "Error" box when `userPresent`; a list without a file name is not
    // written, silently), then stores the playlist file's name, the current title's index and
    // the column widths in the settings.
    void CleanupWindow(bool userPresent = true);

    // ---- The view -------------------------------------------------------------------------

    // Rebuilds every row from the playlist; all entry rows show picture 0.
    void FillList();
    // Appends the row of `entry` (reading its module name first when LoadNamesOnSelection is
    // set).
    void InsertEntryRow(lpDMM* entry);
    // The row of `entry` (compared by identity), or -1.
    int FindRow(const lpDMM* entry) const;
    // Moves the play picture to the row of the engine's current title and refreshes its module
    // name.
    void MarkCurrentTitle();
    // Sets the main frame's caption to "vorKalin - [<playlist file's base name>]".
    void UpdateMainCaption();

    // ---- Adding files -----------------------------------------------------------------------

    // Adds the regular file at `path` (an existing one, not yet in the playlist) as a new entry
    // named `initialName` and appends its row. A missing file, another file that is no regular
    // file, and a path already in the playlist are ignored without a message. An existing file
    // that no entry may name (platform/entry_file.h: a line feed, a carriage return or "','" in
    // its path, a file of the kernel's own file systems) is refused too, and said: in the
    // "Error" box "Could not load module. File is corrupt or not existent!" when WarnOnBadFile
    // is set, else in one line on standard error that names the file and why.
    //
    // A folder at `path` adds the module files under it instead (AddFolder). While files of a
    // folder still wait to be added, a file is added after them, so files always come in the
    // order they were asked for.
    void AddFileByPath(const std::string& path, std::string_view initialName);
    // Whether `path` names a regular file (links followed; no wildcards).
    static bool FileExists(const std::string& path);
    // Adds the module files under the folder `folder` (platform/module_folder.h: every extension
    // the sound library plays, in any letter case, subfolders too, in the byte order of their
    // paths, hidden names and links to folders left out, at most kMaxFolderFiles files, the cut
    // said in one line on standard error) as AddFileByPath adds each, named kNoTrackInfo. A
    // folder that no entry under it may lie in (entry_file.h) is refused as such a file is.
    //
    // The folder is walked and its files added in slices of a few milliseconds from the event
    // loop, with the wait cursor shown until the last is in, so a large folder never freezes
    // the window (IsAdding, FinishAdding).
    void AddFolder(const std::string& folder);
    // Whether files of a folder are still waiting to be added.
    bool IsAdding() const { return !Backlog_.empty(); }
    // Adds every file still waiting, now. New/Open and CleanupWindow do this first; Empty forgets
    // the waiting files instead.
    void FinishAdding();
    // Adds the file at `path` as AddFileByPath does (unless it is in the playlist), at once even
    // while files of a folder wait, and plays its entry as "&Play" does; nothing when the
    // playlist holds no entry of that path afterwards. A folder adds its first module file at
    // once and plays it; the others follow as AddFolder adds them.
    void PlayFile(const std::string& path);
    // Adds the program's command-line files as full paths (CommandLinePaths: a relative name is
    // joined to the current directory, and left out when that cannot be read), folders expanded,
    // and returns once all are in.
    void AddCommandLineFiles();
    // Adds dropped files (in the reverse of the drop's order).
    void AddDroppedFiles(const std::vector<std::string>& paths);

    // ---- Commands ---------------------------------------------------------------------------

    // Runs the handler of a command id of the window's response table; false for another id.
    bool Command(int id);
    // Sets the target entry from the row at `viewportPos` (a point of the list's viewport) as a
    // double-click or context-menu request does.
    void TargetRowAt(QPoint viewportPos);
    void CmdPlay();
    void CmdAddFile();
    void CmdDelete();
    void CmdNewOpen();
    void CmdSave();
    void CmdSaveAs();
    void CmdEmpty();
    void CmdRetrieveNames();

    // The list, its model and the context menu, for the frame and for tests.
    QTreeView* ListWindow() const { return ListWindow_; }
    TPlaylistModel* Model() const { return Model_; }
    QMenu* ContextMenu() const { return ContextMenu_; }

protected:
    void reject() override; // Escape must not close a docked window's client.
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const ResponseRow<TDiskDialog> ResponseTable[];

    // A file waiting to be added, or a folder being walked (`walker` set).
    struct PendingFile {
        std::string path;
        std::string initialName;
        std::unique_ptr<ModuleFolderWalker> walker;
    };

    void SetupColumns();
    // The adding of one file that AddFileByPath describes, at once.
    void AddEntryFile(const std::string& path, std::string_view initialName);
    // Says that `path` is not added because of `reason` (see AddFileByPath).
    void SayRefused(const std::string& path, const std::string& reason);
    // A walker of `folder`, or nullptr when it is no folder or is refused (said).
    std::unique_ptr<ModuleFolderWalker> StartFolder(const std::string& folder);
    // One step of the adding of waiting files: the first waiting file is added, or its folder
    // walked one step.
    void AddNextWaiting();
    // Adds waiting files for a few milliseconds and schedules the next slice while any wait.
    // Forgets the waiting files (the playlist is emptied).
    void DropWaitingFiles();
    void PlayTarget();
    void ShowContextMenu(QPoint globalPos);
    // Writes the playlist file (making the program's data folder first when the file lies in
    // it); the result says why a write failed.
    FileWriteResult WriteListFile();
    // Writes the playlist file; a failure is shown in an "Error" box naming the file.
    bool WriteListOrSay();
    // Gives the run's list a spare file name when the stored playlist file `refused` is no
    // playlist (`why`), and says so (see SetupWindow).
    void KeepAwayFromRefusedListFile(const std::string& refused, const std::string& why);
    // Whether `name` fits the settings' playlist field; a name that does not is refused with
    // an "Error" box, never stored cut.
    bool FitsListFileField(const std::string& name);
    // Shows the engine's current title through the main dialog (MainDialog->ShowCurrentTitle,
    // which marks this list too); without a main dialog it only marks the list.
    void ShowCurrentTitle();

    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
    std::unique_ptr<TPlaylistDialogs> Dialogs_;
    QTreeView* ListWindow_ = nullptr;
    TPlaylistModel* Model_ = nullptr;
    QMenu* ContextMenu_ = nullptr;
    // Compared only, never followed: see the class comment.
    const lpDMM* MarkedEntry_ = nullptr;
    const lpDMM* TargetEntry_ = nullptr;
    // Files of folders waiting to be added, in order, and what adds them.
    std::deque<PendingFile> Backlog_;
    // How long one slice of a folder's files may add files before the window gets its events.
    static constexpr int kSliceMs = 30;
    TSlicedWork Slices_;
};

// The one playlist dialog, or null.
extern TDiskDialog* DiskDialog;
