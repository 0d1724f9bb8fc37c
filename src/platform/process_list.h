#pragma once

#include "platform/file_names.h"

#include <string>

// The running processes of the calling user, by program name.

// The number of running processes of the calling process's effective user whose program file's
// base name, without its extension, equals `name` ignoring the case of ASCII letters ("VORKALIN"
// counts /usr/bin/vorkalin and a build's vorkalin). The caller counts too when its name matches.
// The program file is the one the process runs, even after it was deleted or replaced; when the
// system does not tell it, the process's command name is taken. Ended processes that their
// parent has not yet waited for are not counted, nor are processes of other users.
int CountProcesses(const std::string& name);
