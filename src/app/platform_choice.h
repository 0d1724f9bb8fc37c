#pragma once

#include <optional>
#include <string>

// The windowing platform the program asks Qt for, from the session's variables (each null when
// unset; an empty value counts as unset).
//
// The lower frames dock below the main frame by placing top-level windows, which X11 allows and
// Wayland does not. In a Wayland session with an X server at hand (XWayland: both
// WAYLAND_DISPLAY and DISPLAY set) the program runs on "xcb"; with Wayland alone it runs on
// "wayland" (and lays the lower frames out inside the main frame's window). A platform the user
// chose with QT_QPA_PLATFORM always wins. Nothing means: leave the choice to Qt.
std::optional<std::string> ChooseWindowingPlatform(const char* waylandDisplay, const char* display,
                                                   const char* qtPlatform);
