/*
 * Presents the playlist as a flat four-column table for a QTreeView. Rows_ holds, per row, an
 * entry pointer used only as an identity and a picture. Rows are rebuilt from the player by Fill,
 * or patched one at a time by AppendRow and RemoveRowAt between the matching begin and end
 * notifications. data looks up the live entry through the player on every request, so texts change
 * with the entry without any refresh.
 */
#include "ui/playlist/playlist_model.h"

#include "engine/lp_midas_player.h"
#include "resources/icons.h"
#include "ui/path_text.h"

#include <QPixmap>

namespace {

const char* const kHeaders[TPlaylistModel::ColumnCount] = {"Filename", "Module-name", "Type",
                                                           "Path"};

} // namespace

TPlaylistModel::TPlaylistModel(const lpMIDASPlayer& player, QObject* parent)
    : QAbstractTableModel(parent), Player_(player) {
    // Row 0 is the add row: a null entry with the folder picture, and it is present from
    // construction on.
    Rows_.push_back({nullptr, Folder});
}

void TPlaylistModel::Clear() {
    beginResetModel();
    Rows_.assign(1, Row{nullptr, Folder});
    endResetModel();
}

void TPlaylistModel::Fill() {
    beginResetModel();
    Rows_.assign(1, Row{nullptr, Folder});
    const int count = Player_.GetCount();
    // Reserving count + 1 leaves room for the add row and every entry without reallocating while
    // filling.
    Rows_.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        Rows_.push_back({Player_.EntryAt(i), Document});
    endResetModel();
}

int TPlaylistModel::AppendRow(const lpDMM* entry) {
    // The new row's index is the size before the push; with the add row and two entries it is 3.
    const int row = static_cast<int>(Rows_.size());
    beginInsertRows({}, row, row);
    Rows_.push_back({entry, Document});
    endInsertRows();
    return row;
}

void TPlaylistModel::RemoveRowAt(int row) {
    // Row 0 and out-of-range rows are ignored, so the add row can never be removed.
    if (row <= 0 || row >= static_cast<int>(Rows_.size()))
        return;
    beginRemoveRows({}, row, row);
    Rows_.erase(Rows_.begin() + row);
    endRemoveRows();
}

int TPlaylistModel::FindRow(const lpDMM* entry) const {
    // Without this check a null entry would match the add row, whose entry is null, and return 0.
    if (entry == nullptr)
        return -1;
    // A linear scan returns the first matching row.
    for (std::size_t row = 0; row < Rows_.size(); ++row)
        if (Rows_[row].entry == entry)
            return static_cast<int>(row);
    return -1;
}

void TPlaylistModel::SetPicture(int row, Picture picture) {
    if (row < 0 || row >= static_cast<int>(Rows_.size()))
        return;
    Rows_[static_cast<std::size_t>(row)].picture = picture;
    const QModelIndex cell = index(row, Filename);
    // The whole row, columns 0 to 3, is reported changed, so the view repaints it.
    Q_EMIT dataChanged(cell, index(row, ColumnCount - 1));
}

TPlaylistModel::Picture TPlaylistModel::PictureOf(int row) const {
    if (row < 0 || row >= static_cast<int>(Rows_.size()))
        return Document;
    return Rows_[static_cast<std::size_t>(row)].picture;
}

const lpDMM* TPlaylistModel::EntryOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(Rows_.size()))
        return nullptr;
    return Rows_[static_cast<std::size_t>(row)].entry;
}

const lpDMM* TPlaylistModel::LiveEntry(int row) const {
    const lpDMM* own = EntryOfRow(row);
    if (own == nullptr)
        return nullptr;
    // Row r shows EntryAt(r - 1): row 3 shows the playlist's third entry, and only when it is the
    // very pointer the row was made with.
    const lpDMM* there = Player_.EntryAt(row - 1);
    return there == own ? there : nullptr;
}

QString TPlaylistModel::FilenameText(const std::string& path) {
    return DecodedPath(EntryFileName(path));
}

QString TPlaylistModel::TypeText(const std::string& path) {
    return PathTypeText(path, QStringLiteral("?"));
}

QString TPlaylistModel::PathText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/music/a.mod" gives "/music", "a.mod" stays "a.mod", and "/a.mod" gives an empty text.
    return DecodedPath(slash == std::string::npos ? path : path.substr(0, slash));
}

int TPlaylistModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no rows, which keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TPlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DecorationRole && column == Filename) {
        // The array's order follows the Picture values 0, 1 and 2, since PictureOf's result
        // indexes it directly.
        static const QPixmap pictures[] = {ModuleStripPicture(Document),
                                           ModuleStripPicture(Playing), ModuleStripPicture(Folder)};
        return pictures[PictureOf(row)];
    }
    if (role != Qt::DisplayRole)
        return {};
    // The add row has text only in its Filename column.
    if (row == 0)
        return column == Filename ? QString::fromLatin1(kAddRowText) : QString();
    const lpDMM* entry = LiveEntry(row);
    // A row whose entry is no longer at its place in the playlist shows empty cells.
    if (entry == nullptr)
        return QString();
    switch (column) {
    case Filename:
        return FilenameText(entry->GetPath());
    case ModuleName:
        return QString::fromUtf8(entry->GetModuleName());
    case Type:
        return TypeText(entry->GetPath());
    case Path:
        return PathText(entry->GetPath());
    default:
        return {};
    }
}

QVariant TPlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header's display texts are given; rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}
