// vorkalin-bench-ui: the speed figures of the playlist window and of the reading of module
// names. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another. Besides the
// tables it prints one "name: value" line per figure for scripts.
//
// Usage: vorkalin-bench-ui [--modules FOLDER] [--names-only]
// FOLDER holds the modules whose names are read (every regular file below it); without it the
// benchmark writes synthetic modules and says so. --names-only leaves the window out (for
// profiling the names' retrieval alone).

#include "retrieval_bench.h"
#include "view_bench.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::string modules;
    bool window = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--modules") == 0 && i + 1 < argc) {
            modules = argv[++i];
        } else if (std::strcmp(argv[i], "--names-only") == 0) {
            window = false;
        } else {
            std::cerr << "usage: vorkalin-bench-ui [--modules FOLDER] [--names-only]\n";
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    if (window)
        RunViewBench(std::cout);
    RunRetrievalBench(std::cout, modules);
    return 0;
}
