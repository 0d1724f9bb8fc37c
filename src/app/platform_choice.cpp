/*
 * Returns the Qt platform to request: none when one is already chosen or there is no Wayland
 * display, else xcb or wayland.
 */
#include "app/platform_choice.h"

namespace {

bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

} // namespace

std::optional<std::string> ChooseWindowingPlatform(const char* waylandDisplay, const char* display,
                                                   const char* qtPlatform) {
    if (IsSet(qtPlatform) || !IsSet(waylandDisplay))
        return std::nullopt;
    // For example, WAYLAND_DISPLAY "wayland-0" with DISPLAY ":0" gives "xcb", and with DISPLAY
    // unset gives "wayland".
    return IsSet(display) ? "xcb" : "wayland";
}
