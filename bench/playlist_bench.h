#pragma once

#include <ostream>

// Measures the playlist at 100,000 entries: the AddEntry calls that build it, WriteList of it
// to a temporary file and ReadList of that file into an empty player. Prints one readable line
// per figure, then the three figures in seconds as "addentry_100k_s: S",
// "writelist_100k_s: S" and "readlist_100k_s: S", each on its own line.
void RunPlaylistBench(std::ostream& out);
