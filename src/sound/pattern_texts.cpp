/*
 * Builds a libopenmpt module of its own from file bytes, with sample loading skipped, and lays out
 * one pattern at a time as a flat grid of equally wide text cells.
 */
#include "sound/pattern_texts.h"

#include <algorithm>
#include <vector>

PatternTexts::PatternTexts(std::string_view fileBytes)
    : Module(fileBytes.data(), fileBytes.size(), Log, {{"load.skip_samples", "1"}}) {}

int PatternTexts::PatternCount() const {
    // A negative count from libopenmpt becomes 0, so Format then rejects every pattern.
    return std::max(Module.get_num_patterns(), 0);
}

bool PatternTexts::Format(int pattern, int width, PatternText& text) const {
    if (pattern < 0 || pattern >= PatternCount())
        return false;
    const int rows = std::max(Module.get_pattern_num_rows(pattern), 0);
    const int channels = std::max(Module.get_num_channels(), 0);
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(channels));
    std::size_t cellWidth = 0;
    for (int row = 0; row < rows; ++row) {
        for (int channel = 0; channel < channels; ++channel) {
            cells.push_back(Module.format_pattern_row_channel(
                pattern, row, channel, static_cast<std::size_t>(std::max(width, 0)), true));
            // The first pass keeps every cell and tracks the widest. For example, cells of 10 and
            // 13 characters give a cellWidth of 13.
            cellWidth = std::max(cellWidth, cells.back().size());
        }
    }
    text.rows = rows;
    text.channels = channels;
    text.cellWidth = static_cast<int>(cellWidth);
    // Cells go row by row, then channel by channel, each padded to cellWidth, so cell (row,
    // channel) starts at (row * channels + channel) * cellWidth.
    text.cells.clear();
    text.cells.reserve(cells.size() * cellWidth);
    for (const std::string& cell : cells) {
        text.cells += cell;
        text.cells.append(cellWidth - cell.size(), ' ');
    }
    return true;
}
