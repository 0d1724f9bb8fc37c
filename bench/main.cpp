// vorkalin-bench: the speed figures of the sound library's render path and of the playlist,
// each measured against its reference in the same run. Besides the tables it prints one
// "name: value" line per figure for scripts.
//
// `vorkalin-bench --write-busy-xm FILE` instead writes the busy 32-channel module that the
// render path is measured on to FILE (for bench/cpu_pulse.sh) and measures nothing.

#include "playlist_bench.h"
#include "render_bench.h"
#include "support/module_writer.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-busy-xm") == 0) {
        if (module_writer::SaveBytes(argv[2], BusyXmModule()))
            return 0;
        std::cerr << "vorkalin-bench: cannot write " << argv[2] << "\n";
        return 1;
    }
    if (argc != 1) {
        std::cerr << "usage: vorkalin-bench [--write-busy-xm FILE]\n";
        return 2;
    }
    RunRenderBench(std::cout);
    RunPlaylistBench(std::cout);
    return 0;
}
