#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The command line that opens `address` with the first program of `browserList` that exists.
//
// `browserList` is the value of the BROWSER variable that plain window-manager desktops set: one
// or more commands separated by ':', tried in order. A command is a program followed by its
// arguments, separated by spaces; "%s" in an argument stands for the address and "%%" for one
// '%'; a command without "%s" gets the address as its last argument. `isProgram` tells whether a
// program (a name looked up in PATH, or a path) exists. The result is the program and its
// arguments, to be started without a shell; empty when no command names an existing program.
std::vector<std::string>
BrowserVariableCommand(std::string_view browserList, const std::string& address,
                       const std::function<bool(const std::string&)>& isProgram);
