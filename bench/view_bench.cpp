#include "view_bench.h"

#include "engine/lp_midas_player.h"
#include "null_sound_library.h"
#include "settings/binary_config.h"
#include "ui/playlist/playlist_dialogs.h"
#include "ui/playlist/playlist_model.h"
#include "ui/playlist/tdisk_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFillEntries = 100000;
constexpr int kAddFiles = 10000;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers no question: the benchmark never opens a file dialog or a message box.
class SilentDialogs final : public TPlaylistDialogs {
public:
    std::optional<std::vector<std::string>> AskModuleFiles(QWidget*) override { return {}; }
    std::optional<std::string> AskOpenList(QWidget*, const std::string&) override { return {}; }
    std::optional<std::string> AskSaveList(QWidget*, const std::string&) override { return {}; }
    void ShowError(QWidget*, const std::string&) override {}
};

// Notes that a widget received a paint event.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

// Runs the event loop until `watch` saw a paint and the event that carried it returned, so the
// paint is complete; false when none came within two seconds.
bool ProcessUntilPainted(PaintWatch& watch) {
    QElapsedTimer waited;
    waited.start();
    while (!watch.Painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (waited.elapsed() > 2000)
            return false;
    }
    return true;
}

// The settings of a first start, without a playlist file (the window's set-up reads none).
TBinaryConfig BenchConfig(const std::string& folder) {
    TBinaryConfig config{};
    SetConfigDefaults(config, folder);
    config.PlaylistPath[0] = '\0';
    return config;
}

std::unique_ptr<TDiskDialog> MakeWindow(lpMIDASPlayer& player, TBinaryConfig& config) {
    auto dialog =
        std::make_unique<TDiskDialog>(player, config, nullptr, std::make_unique<SilentDialogs>());
    dialog->SetupWindow();
    return dialog;
}

struct FillRound {
    double seconds = 0;
    bool painted = false;
    int rows = 0;
    int scrollRange = 0;
};

// A window set up over an empty player; the player then receives the entries, and FillList
// shows them: timed are FillList, showing the window and its first paint.
FillRound TimeFillAndPaint(const std::vector<std::string>& paths, const std::string& folder) {
    NullSoundLibrary library;
    lpMIDASPlayer player(library);
    TBinaryConfig config = BenchConfig(folder);
    std::unique_ptr<TDiskDialog> dialog = MakeWindow(player, config);
    for (const std::string& path : paths)
        player.AddEntry(path, TDiskDialog::kNoTrackInfo);
    PaintWatch watch(dialog->ListWindow()->viewport());

    FillRound round;
    const auto start = Clock::now();
    dialog->FillList();
    dialog->show();
    round.painted = ProcessUntilPainted(watch);
    round.seconds = SecondsSince(start);
    round.rows = dialog->Model()->rowCount();
    round.scrollRange = dialog->ListWindow()->verticalScrollBar()->maximum();
    return round;
}

struct AddRound {
    double seconds = 0;
    bool painted = false;
    int rows = 0;
};

// The shown, painted window of an empty player; timed are the AddFileByPath calls for every
// file and the paint that follows them.
AddRound TimeAddFiles(const std::vector<std::string>& files, const std::string& folder) {
    NullSoundLibrary library;
    lpMIDASPlayer player(library);
    TBinaryConfig config = BenchConfig(folder);
    std::unique_ptr<TDiskDialog> dialog = MakeWindow(player, config);
    {
        PaintWatch shown(dialog->ListWindow()->viewport());
        dialog->show();
        ProcessUntilPainted(shown);
    }
    PaintWatch watch(dialog->ListWindow()->viewport());

    AddRound round;
    const auto start = Clock::now();
    for (const std::string& file : files)
        dialog->AddFileByPath(file, TDiskDialog::kNoTrackInfo);
    round.painted = ProcessUntilPainted(watch);
    round.seconds = SecondsSince(start);
    round.rows = dialog->Model()->rowCount();
    return round;
}

std::string Figure(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", seconds);
    return text;
}

} // namespace

void RunViewBench(std::ostream& out) {
    std::string folder = (std::filesystem::temp_directory_path() / "vk-bench-ui-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        out << "playlist window benchmark: no temporary folder\n";
        return;
    }

    std::vector<std::string> paths;
    paths.reserve(kFillEntries);
    for (int i = 0; i < kFillEntries; ++i) {
        paths.push_back("/home/user/mods/dir" + std::to_string(i % 1000) + "/tune" +
                        std::to_string(i) + ".xm");
    }
    std::vector<std::string> files;
    files.reserve(kAddFiles);
    for (int i = 0; i < kAddFiles; ++i) {
        files.push_back(folder + "/tune" + std::to_string(i) + ".mod");
        std::ofstream(files.back(), std::ios::binary);
    }

    // One round of each first, not counted: fonts, style and the platform's window come up.
    TimeFillAndPaint(paths, folder);
    TimeAddFiles(files, folder);
    FillRound fill{1e9};
    AddRound add{1e9};
    for (int round = 0; round < kRounds; ++round) {
        const FillRound f = TimeFillAndPaint(paths, folder);
        if (f.seconds < fill.seconds)
            fill = f;
        const AddRound a = TimeAddFiles(files, folder);
        if (a.seconds < add.seconds)
            add = a;
    }

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    out << "Playlist window (" << QGuiApplication::platformName().toStdString() << "), best of "
        << kRounds << " rounds after a warm-up round:\n";
    out << "  FillList of " << kFillEntries
        << " entries, show and first paint: " << Figure(fill.seconds) << " s (target 0.05 s); "
        << fill.rows << " rows" << (fill.painted ? "" : ", NOT PAINTED") << ", scroll range "
        << fill.scrollRange << "\n";
    out << "  " << kAddFiles
        << " AddFileByPath calls on the shown window and the paint after: " << Figure(add.seconds)
        << " s; " << add.rows << " rows" << (add.painted ? "" : ", NOT PAINTED") << "\n";
    out << "fill_paint_100k_s: " << Figure(fill.seconds) << "\n";
    out << "addfile_10k_s: " << Figure(add.seconds) << "\n";
}
