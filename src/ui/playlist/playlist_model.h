#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class lpDMM;
class lpMIDASPlayer;

// The rows of the playlist window: row 0 is the add row "[Not in list...]" with the folder
// picture, every further row shows one playlist entry with a picture (0 the document, 1 the
// document marked as playing).
//
// A row keeps its entry only as an identity. Its texts come from the engine's entry at the same
// place in the playlist (row r shows EntryAt(r - 1)), and only while that is the very entry the
// row was made for: the rows follow the playlist's order as long as every change of the
// playlist goes through the window, and a row whose entry has gone shows nothing instead of
// reading freed memory. Columns: 0 "Filename" (the path after its last '/'), 1 "Module-name",
// 2 "Type" (the whole path after its last '.', "?" without one), 3 "Path" (the path before its
// last '/'; the whole path without one). User-interface thread only.
class TPlaylistModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Filename = 0, ModuleName = 1, Type = 2, Path = 3, ColumnCount = 4 };
    enum Picture { Document = 0, Playing = 1, Folder = 2 };
    // The text of the add row.
    static constexpr const char* kAddRowText = "[Not in list...]";

    explicit TPlaylistModel(const lpMIDASPlayer& player, QObject* parent = nullptr);

    // Only the add row remains.
    void Clear();
    // The add row, then one row for each of the playlist's entries, all with picture 0.
    void Fill();
    // Appends a row for `entry` with picture 0 and returns its index.
    int AppendRow(const lpDMM* entry);
    // Removes row `row` (not the add row).
    void RemoveRowAt(int row);
    // The index of the first row made for `entry`, or -1 (also for null).
    int FindRow(const lpDMM* entry) const;
    void SetPicture(int row, Picture picture);
    Picture PictureOf(int row) const;
    // The entry row `row` was made for, as an identity (null for the add row or no row).
    const lpDMM* EntryOfRow(int row) const;

    // Cell texts of a path.
    static QString FilenameText(const std::string& path);
    static QString TypeText(const std::string& path);
    static QString PathText(const std::string& path);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        const lpDMM* entry;
        Picture picture;
    };

    // The engine's entry behind `row`, when it is still the row's own entry.
    const lpDMM* LiveEntry(int row) const;

    const lpMIDASPlayer& Player_;
    std::vector<Row> Rows_;
};
