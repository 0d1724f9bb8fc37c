#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QStringList>

class QWidget;

// The questions and messages of the playlist window: its three file dialogs and its message
// boxes. The real ones are Qt's dialogs; tests answer them without a person. Paths are byte
// strings as the system takes them. User-interface thread only.
class TPlaylistDialogs {
public:
    virtual ~TPlaylistDialogs() = default;

    // The module files the user chose (several at once, in the dialog's order), or nothing when
    // the dialog was cancelled.
    virtual std::optional<std::vector<std::string>> AskModuleFiles(QWidget* owner) = 0;
    // The playlist file to open or begin (an existing file or a new name), starting at
    // `current`; nothing when cancelled.
    virtual std::optional<std::string> AskOpenList(QWidget* owner, const std::string& current) = 0;
    // The playlist file to save as, starting at `current`; an existing file is not confirmed.
    virtual std::optional<std::string> AskSaveList(QWidget* owner, const std::string& current) = 0;
    // A modal box with the caption "Error", `text` and one OK button.
    virtual void ShowError(QWidget* owner, const std::string& text) = 0;
};

// The dialogs on Qt's own file dialog (not the desktop's: only it matches the filters in any
// letter case, and only it lets the user type the name of a new playlist to open).
//
// The module dialog's filters: first "All Modules" with the three classic formats (the default),
// then "All modules" with every extension of `moduleExtensions` (the formats the sound library
// plays), then one filter per classic format and "All files".
class QtPlaylistDialogs final : public TPlaylistDialogs {
public:
    explicit QtPlaylistDialogs(std::vector<std::string> moduleExtensions = {});

    std::optional<std::vector<std::string>> AskModuleFiles(QWidget* owner) override;
    std::optional<std::string> AskOpenList(QWidget* owner, const std::string& current) override;
    std::optional<std::string> AskSaveList(QWidget* owner, const std::string& current) override;
    void ShowError(QWidget* owner, const std::string& text) override;

    // The module dialog's name filters for `extensions` (lower case, no dot), as described
    // above; "All modules" is left out when `extensions` is empty.
    static QStringList ModuleFilters(const std::vector<std::string>& extensions);

private:
    std::vector<std::string> ModuleExtensions_;
};
