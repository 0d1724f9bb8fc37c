/*
 * Builds the playlist window's file dialogs on Qt's own file dialog and turns the chosen names
 * into byte-string paths. Each ask method runs a modal dialog with exec and returns nothing when
 * it is cancelled. The module dialog takes its name filters from ModuleFilters and the extensions
 * given at construction. The open and save dialogs for playlists share AskList and differ only in
 * accept mode.
 */
#include "ui/playlist/playlist_dialogs.h"

#include "ui/error_box.h"
#include "ui/path_text.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

const QString kAllModulesFilter = QStringLiteral("All Modules (*.mod *.s3m *.xm)");
const QString kFormatFilters =
    QStringLiteral("Amiga-Modules (*.mod);;ScreamTracker3-Modules (*.s3m);;"
                   "Xtended Modules (*.xm);;All files (*)");
const QString kListFilters = QStringLiteral("vorKalin Playlists (*.VPL);;All files (*)");

// Module and playlist files come in any letter case ("TUNE.MOD", "Tune.Xm"): the filters match
// them all.
void MatchAnyLetterCase(QFileDialog& dialog) {
    // Clearing CaseSensitive from the dialog's filter flags lets "*.mod" match "TUNE.MOD" as well.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

// QFile::encodeName turns the path into the local file-name encoding, which is the byte form the
// engine and the settings keep.
std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A playlist file dialog: open or save, no overwrite question, default suffix "VPL".
std::optional<std::string> AskList(QWidget* owner, const std::string& current, bool save) {
    QFileDialog dialog(owner);
    // Qt's own dialog is needed for the case-insensitive filter and for typing a new playlist name
    // to open.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A new playlist is begun by typing a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(kListFilters);
    MatchAnyLetterCase(dialog);
    // A typed name without a suffix gets ".VPL" added, so "mix" becomes "mix.VPL".
    dialog.setDefaultSuffix(QStringLiteral("VPL"));
    // An empty current path leaves the dialog at its default folder and name.
    if (!current.empty())
        dialog.selectFile(DecodedPath(current));
    // Accepted with no selected file is treated like a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Bytes(dialog.selectedFiles().front());
}

} // namespace

QtPlaylistDialogs::QtPlaylistDialogs(std::vector<std::string> moduleExtensions)
    : ModuleExtensions_(std::move(moduleExtensions)) {}

QStringList QtPlaylistDialogs::ModuleFilters(const std::vector<std::string>& extensions) {
    // The classic filter comes first, so it is the one selected when the dialog opens.
    QStringList filters{kAllModulesFilter};
    if (!extensions.empty()) {
        QStringList patterns;
        // Each extension becomes a pattern: {"mod", "it"} gives "All modules (*.mod *.it)".
        for (const std::string& extension : extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        filters << QStringLiteral("All modules (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    // Splitting on ";;" adds the three per-format filters and "All files" as four separate
    // entries.
    filters << kFormatFilters.split(QStringLiteral(";;"));
    return filters;
}

std::optional<std::vector<std::string>> QtPlaylistDialogs::AskModuleFiles(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // ExistingFiles lets the user pick several files but accepts only names that already exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(ModuleFilters(ModuleExtensions_));
    MatchAnyLetterCase(dialog);
    dialog.setDefaultSuffix(QStringLiteral("MOD"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> files;
    // The selected files keep the dialog's order.
    for (const QString& file : dialog.selectedFiles())
        files.push_back(Bytes(file));
    return files;
}

std::optional<std::string> QtPlaylistDialogs::AskOpenList(QWidget* owner,
                                                          const std::string& current) {
    return AskList(owner, current, false);
}

std::optional<std::string> QtPlaylistDialogs::AskSaveList(QWidget* owner,
                                                          const std::string& current) {
    return AskList(owner, current, true);
}

void QtPlaylistDialogs::ShowError(QWidget* owner, const std::string& text) {
    // The message is decoded as UTF-8 for the box.
    ShowErrorBox(owner, QString::fromUtf8(text));
}
