#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "support/module_writer.h"
#include "support/temp_folder.h"

namespace sound_test {

using module_writer::Cell;
using module_writer::Effect;
using module_writer::Format;
using module_writer::Instrument;
using module_writer::ModuleSpec;
using module_writer::Pattern;

inline constexpr Format kFormats[] = {Format::Mod, Format::S3m, Format::Xm};

inline std::string FormatName(const testing::TestParamInfo<Format>& info) {
    return module_writer::Extension(info.param);
}

// Three arrangement entries of 4, 4 and 2 rows at speed 3: 0.6 s. With `jumpBack` the last
// entry jumps back to entry 1 on its first row instead, which also ends the song: 0.54 s.
inline ModuleSpec ThreeOrderSong(bool jumpBack = false) {
    ModuleSpec song;
    song.speed = 3;
    song.orders = {0, 1, 2};
    song.patterns = {Pattern{4, {Cell{0, 0, module_writer::kMiddleC, 1}}},
                     Pattern{4, {Cell{0, 1, module_writer::kMiddleC + 12, 1}}}, Pattern{2, {}}};
    if (jumpBack) {
        song.patterns[2].rows = 4;
        song.patterns[2].cells.push_back(Cell{0, 0, 0, 0, Effect::PositionJump, 1});
    }
    return song;
}

// A temporary folder that also writes test modules.
class TempDir : public TempFolder {
public:
    // Writes the module and returns its path.
    std::string Save(const std::string& name, Format format, const ModuleSpec& song) const {
        const std::string path = File(name + "." + module_writer::Extension(format));
        EXPECT_TRUE(module_writer::SaveBytes(path, module_writer::Write(format, song)));
        return path;
    }
};

// Polls `done` every few milliseconds until it holds or `limit` has passed; returns its last
// answer.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The exceptions a render may meet: the standard library's running out of memory and one of
// libopenmpt's own.
struct RenderFailure {
    const char* name;
    void (*raise)();
};

inline constexpr RenderFailure kRenderFailures[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }},
    {"openmpt_exception", [] { throw openmpt::exception("render failed"); }},
};

inline std::string RenderFailureName(const testing::TestParamInfo<RenderFailure>& info) {
    return info.param.name;
}

} // namespace sound_test
