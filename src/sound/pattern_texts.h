#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <libopenmpt/libopenmpt.hpp>

#include "sound/sound_library.h"

// The patterns of a module as text, cell by cell, in libopenmpt's own formatting
// (openmpt::module::format_pattern_row_channel): note, instrument, volume command and effect.
//
// It holds a module instance of its own, built from a module file's bytes without the samples,
// so it never shares anything with a play: formatting may run on any thread while the audio
// thread renders. Not thread-safe itself: one thread uses an object at a time. The constructor
// passes libopenmpt's exceptions on; Format does not throw them for a pattern that does not
// exist (it answers false).
class PatternTexts {
public:
    explicit PatternTexts(std::string_view fileBytes);
    PatternTexts(const PatternTexts&) = delete;
    PatternTexts& operator=(const PatternTexts&) = delete;

    int PatternCount() const;
    // Fills `text` with every cell of pattern `pattern`, each formatted at most `width`
    // characters wide (0: as wide as libopenmpt writes the format's full cell) and padded with
    // spaces to the widest cell, so all cells are equally wide. False, leaving `text` alone,
    // when the module has no such pattern.
    bool Format(int pattern, int width, PatternText& text) const;

private:
    std::ostream Log{nullptr}; // libopenmpt keeps a reference: it must outlive Module
    openmpt::module Module;
};
