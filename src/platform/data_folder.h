#pragma once

#include <string>

// The program's own folder for the data it keeps between runs: `$XDG_DATA_HOME/vorkalin` when
// XDG_DATA_HOME names an absolute path, else `.local/share/vorkalin` in the home folder (HOME
// when it is absolute, else the user database's entry). Empty when no home folder is known. The
// folder is only named here, not made.
std::string DataFolder();

// Makes the folder `path` and every missing folder above it, each new one with mode 0700 (minus
// the umask). True when `path` is a folder afterwards (links followed); errno tells why not.
bool MakePrivateFolders(const std::string& path);

// The user's home folder: HOME when it is an absolute path, else the user database's entry (as
// Qt and GLib do); empty when neither is known.
std::string HomeFolder();
