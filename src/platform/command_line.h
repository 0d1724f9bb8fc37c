#pragma once

#include <optional>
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

// `names` as full paths (AbsoluteName), in order. Without a current directory
// (`currentDirectory` empty: it could not be read) a relative name is left out, since no folder
// is known that it names a file in; a name that starts with '/' is kept.
std::vector<std::string> AbsoluteNames(const std::vector<std::string>& names,
                                       const std::optional<std::string>& currentDirectory);

// The kept command-line files as full paths: AbsoluteNames of CommandLineFiles() against the
// process's current directory. The playlist and the hand-over to a running instance both take
// their names from here, so both see the same files.
std::vector<std::string> CommandLinePaths();
