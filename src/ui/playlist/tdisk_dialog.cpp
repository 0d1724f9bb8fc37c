// The playlist window: its list, the current-title mark, set-up and clean-up.

#include "ui/playlist/tdisk_dialog.h"

#include "engine/lp_midas_player.h"
#include "platform/entry_file.h"
#include "platform/file_names.h"
#include "resources/command_ids.h"
#include "resources/dialog_tables.h"
#include "resources/menu_tables.h"
#include "settings/binary_config.h"
#include "ui/dialog_units.h"
#include "ui/main_frame.h"
#include "ui/menu_builder.h"
#include "ui/path_text.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <cstdio>
#include <cstring>

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so a later window is not cleared by an earlier one's end.
TDiskDialog* DiskDialog = nullptr;

namespace {

// Column widths in the settings, in column order.
std::int32_t ColumnWidthOf(const TBinaryConfig& config, int column) {
    switch (column) {
    case TPlaylistModel::Filename:
        return config.ColumnWidthFilename;
    case TPlaylistModel::ModuleName:
        return config.ColumnWidthModuleName;
    case TPlaylistModel::Type:
        return config.ColumnWidthType;
    default:
        // The Path column and any other column share the Path width.
        return config.ColumnWidthPath;
    }
}

void StoreColumnWidth(TBinaryConfig& config, int column, std::int32_t width) {
    switch (column) {
    case TPlaylistModel::Filename:
        config.ColumnWidthFilename = width;
        break;
    case TPlaylistModel::ModuleName:
        config.ColumnWidthModuleName = width;
        break;
    case TPlaylistModel::Type:
        config.ColumnWidthType = width;
        break;
    default:
        // The Path column and any other column store into the Path width.
        config.ColumnWidthPath = width;
        break;
    }
}

} // namespace

TDiskDialog::TDiskDialog(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent,
                         std::unique_ptr<TPlaylistDialogs> dialogs)
    : QDialog(parent, Qt::Widget), Player_(player), Config_(config),
      Dialogs_(dialogs ? std::move(dialogs)
                       : std::make_unique<QtPlaylistDialogs>(player.GetSupportedExtensions())),
      Slices_(
          kSliceMs, [this] { return !Backlog_.empty(); }, [this] { AddNextWaiting(); }) {
    const DialogTable& table = DlgDisk();
    setObjectName(QString::fromLatin1(table.name));
    setFont(DialogFont(table));
    const DialogUnits units(font());
    setFixedSize(units.Size(table.width, table.height));

    Model_ = new TPlaylistModel(Player_, this);
    ListWindow_ = new QTreeView(this);
    ListWindow_->setModel(Model_);
    // The list's geometry comes from the first control row of the DLG_DISK table, converted from
    // dialog units.
    const ControlRow& list = table.controls.front();
    ListWindow_->setGeometry(units.Rect(list.x, list.y, list.w, list.h));
    // A report list: one level, rows of one height (a long playlist shows at once), single
    // selection that stays visible without focus, headers that are no buttons.
    ListWindow_->setRootIsDecorated(false);
    ListWindow_->setItemsExpandable(false);
    ListWindow_->setUniformRowHeights(true);
    ListWindow_->setAllColumnsShowFocus(true);
    ListWindow_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListWindow_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListWindow_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListWindow_->setSortingEnabled(false);
    ListWindow_->setIconSize(QSize(16, 16));
    ListWindow_->setFrameShape(QFrame::StyledPanel);
    ListWindow_->header()->setSectionsClickable(false);
    ListWindow_->header()->setSectionsMovable(false);
    ListWindow_->header()->setStretchLastSection(false);
    ListWindow_->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListWindow_->header()->setContextMenuPolicy(Qt::NoContextMenu);
    // The window's eventFilter sees the events of both the list's viewport and its header.
    ListWindow_->viewport()->installEventFilter(this);
    ListWindow_->header()->installEventFilter(this);
    DiskDialog = this;
}

TDiskDialog::~TDiskDialog() {
    if (DiskDialog == this)
        DiskDialog = nullptr;
}

void TDiskDialog::SetupWindow() {
    SetupColumns();
    AddCommandLineFiles();
    // A stored name that starts with a zero byte means no playlist file is stored.
    if (Config_.PlaylistPath[0] != '\0') {
        const std::string list(Config_.PlaylistPath,
                               ::strnlen(Config_.PlaylistPath, sizeof Config_.PlaylistPath));
        // ReadList returns a reason only when it refuses the file; the spare-name handling then
        // runs.
        if (const std::optional<std::string> why = Player_.ReadList(list))
            KeepAwayFromRefusedListFile(list, *why);
    }
    // The title current at the last exit is played again, after the command-line files and the
    // stored list are in.
    Player_.PlayAt(Config_.CurrentTitleIndex);

    ContextMenu_ = BuildMenu(MnuDisk(), this, [this](int id) { Command(id); });
    ContextMenu_->setDefaultAction(FindMenuAction(ContextMenu_, cmd::DiskPlay));
    ListWindow_->viewport()->setAcceptDrops(true);
    ListWindow_->setDragDropMode(QAbstractItemView::DropOnly);

    // The rows are built last, once the playlist holds everything added above.
    FillList();
}

void TDiskDialog::CleanupWindow(bool userPresent) {
    // Files still waiting from a folder are added first, so the written list holds them.
    FinishAdding();
    const std::string file = Player_.GetListFile();
    // A list without a file name counts as written and nothing is written.
    const FileWriteResult written = file.empty() ? FileWriteResult{true, {}} : WriteListFile();
    if (!written.ok) {
        std::fprintf(stderr, "vorkalin: cannot write the playlist file %s: %s\n",
                     OneLineName(file).c_str(), written.error.c_str());
        if (userPresent)
            Dialogs_->ShowError(this,
                                "Could not write the playlist file " + file + ": " + written.error);
    }
    // A name that does not fit the field is never stored cut; the field keeps the last good one.
    if (file.size() < sizeof Config_.PlaylistPath) {
        std::memset(Config_.PlaylistPath, 0, sizeof Config_.PlaylistPath);
        std::memcpy(Config_.PlaylistPath, file.data(), file.size());
    }
    // Cleanup stores the current title's index, which SetupWindow hands to PlayAt at the next
    // start.
    Config_.CurrentTitleIndex = Player_.GetCurrentIndex();
    for (int column = 0; column < TPlaylistModel::ColumnCount; ++column) {
        const int width = ListWindow_->header()->sectionSize(column);
        // A width of 0 is not stored, so the stored width is kept.
        if (width > 0)
            StoreColumnWidth(Config_, column, width);
    }
}

void TDiskDialog::SetupColumns() {
    QHeaderView* header = ListWindow_->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < TPlaylistModel::ColumnCount; ++column)
        header->resizeSection(column, ColumnWidthOf(Config_, column));
}

void TDiskDialog::FillList() {
    // When LoadNamesOnSelection is set, every entry's module name is read before the rows are
    // built.
    if (Config_.LoadNamesOnSelection != 0) {
        for (int i = 0; i < Player_.GetCount(); ++i)
            Player_.ReadModuleName(*Player_.EntryAt(i));
    }
    Model_->Fill();
}

void TDiskDialog::InsertEntryRow(lpDMM* entry) {
    if (entry == nullptr)
        return;
    if (Config_.LoadNamesOnSelection != 0)
        Player_.ReadModuleName(*entry);
    Model_->AppendRow(entry);
}

int TDiskDialog::FindRow(const lpDMM* entry) const {
    return Model_->FindRow(entry);
}

void TDiskDialog::MarkCurrentTitle() {
    // The old mark is found by identity only, so a marked entry that has gone simply matches no
    // row.
    const int marked = FindRow(MarkedEntry_);
    if (marked != -1)
        Model_->SetPicture(marked, TPlaylistModel::Document);
    const lpDMM* current = Player_.GetCurrent();
    const int row = FindRow(current);
    // The row's module name is read from the entry itself, so it already shows the name the
    // engine took over at the load.
    if (row != -1)
        Model_->SetPicture(row, TPlaylistModel::Playing);
    // The current entry is remembered even when it has no row, so the next call has no stale row
    // to clear.
    MarkedEntry_ = current;
}

void TDiskDialog::UpdateMainCaption() {
    const std::string caption =
        "vorKalin - [" + BaseNameWithoutExtension(Player_.GetListFile()) + "]";
    // Without a main frame the caption is built but not shown.
    if (MainFrame != nullptr)
        MainFrame->SetCaption(DecodedPath(caption));
}

// The override is empty, so Escape does not close the window.
void TDiskDialog::reject() {}
