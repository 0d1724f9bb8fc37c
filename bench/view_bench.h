#pragma once

#include <ostream>

// Measures the playlist window (TDiskDialog on the platform the QApplication runs on):
//  - FillList over a player of 100,000 entries and the first paint of the window shown after
//    it: "fill_paint_100k_s: S";
//  - 10,000 existing (empty) files added one by one through AddFileByPath to the shown window,
//    each appending its row, and the paint that follows: "addfile_10k_s: S".
// Each figure is the best of several rounds after one warm-up round; a QApplication must exist.
void RunViewBench(std::ostream& out);
