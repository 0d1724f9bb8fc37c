// vorkalin-bench: the speed figures of the sound library's render path and of the playlist,
// each measured against its reference in the same run. Besides the tables it prints one
// "name: value" line per figure for scripts.

#include "playlist_bench.h"
#include "render_bench.h"

#include <iostream>

int main() {
    RunRenderBench(std::cout);
    RunPlaylistBench(std::cout);
    return 0;
}
