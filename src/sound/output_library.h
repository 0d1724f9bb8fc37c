#pragma once

#include <memory>
#include <string>

#include "sound/audio_output.h"

// The program's sound output, from libvorkalin-output.so: the library is opened at the first
// call of either function (and stays open), so a process that never plays never loads it or the
// sound systems' libraries behind it. The library is looked for beside the build when the
// running program is part of the build, else where it is installed. Thread-safe.

// A new SystemOutput; null with the reason when the library cannot be opened.
std::unique_ptr<AudioOutput> MakeSystemOutput(std::string& reason);

// What VorkalinOutputVersion says; empty when the library cannot be opened.
std::string OutputVersionString();
