#include "app/exit_signals.h"
#include "app/platform_choice.h"
#include "app/tmain_app.h"
#include "engine/lp_midas_player.h"
#include "platform/binary_value_store.h"
#include "platform/command_line.h"
#include "settings/binary_config.h"
#include "sound/openmpt_sound_library.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

// LeakSanitizer's check, present only in a build with the sanitizer.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// Asks Qt for the platform on which the lower frames can be placed (see ChooseWindowingPlatform).
void AskForWindowingPlatform() {
    if (const std::optional<std::string> platform = ChooseWindowingPlatform(
            std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM")))
        ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

// Ends the process at once with `code`. Everything that must reach the disk has been written and
// the sound output is closed; what is left is memory, which the system takes back at once, while
// freeing a playlist of 100,000 entries piece by piece would take longer than the rest of the
// exit together. A sanitizer build still checks for leaks (what main still holds is reachable).
[[noreturn]] void ExitNow(int code) {
    if (__lsan_do_leak_check != nullptr)
        __lsan_do_leak_check();
    std::fflush(nullptr);
    std::_Exit(code);
}

// Runs before the shared libraries' initialisers (Qt's take a few milliseconds): from here on a
// termination signal takes the orderly way out. Only the loader's own work comes before it.
extern "C" void InstallExitSignalHandlersEarly(int, char**, char**) {
    InstallExitSignalHandlers();
}
__attribute__((section(".preinit_array"),
               used)) void (*const EarlyExitSignals)(int, char**,
                                                     char**) = InstallExitSignalHandlersEarly;

} // namespace

int main(int argc, char** argv) {
    // Before anything else: a termination signal from now on takes the orderly way out.
    InstallExitSignalHandlers();
    KeepCommandLine(argc, argv);
    AskForWindowingPlatform();
    // The program turns SIGINT and SIGTERM into its orderly shutdown itself; SDL must not
    // take them over when the sound output starts.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);

    // Fontconfig reads its configuration and font caches while Qt connects to the display: the
    // windows' first text needs them, and the two together take as long as the rest of the
    // start-up. (Fontconfig is thread-safe; Qt finds the configuration made.)
    std::thread(FcInit).detach();

    OpenMptSoundLibrary sound;
    lpMIDASPlayer player(sound);
    int code = 0;
    {
        FileBinaryValueStore store;
        TMainApp app(argc, argv, player, Config, store);
        code = app.Run();
    }
    sound.MIDASclose();
    ExitNow(code);
}
