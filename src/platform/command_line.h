#pragma once

#include <string>
#include <vector>

// The program's command line as the process received it.
//
// main() keeps a copy before the windowing library removes its own options from the argument
// vector, so a module file named like such an option (say "-style") still reaches the playlist.
// Everything after the program's own name names a module file; there are no options.

// Keeps the arguments after argv[0]. Called once by main(); tests may call it again.
void KeepCommandLine(int argc, const char* const* argv);

// The kept arguments after the program's own name, in order; empty before KeepCommandLine.
const std::vector<std::string>& CommandLineFiles();

// `name` as a full path: a name that starts with '/' stays as it is; any other is joined to
// `currentDirectory` with one '/' (not normalised: "../x.mod" stays in the path).
std::string AbsoluteName(const std::string& name, const std::string& currentDirectory);
