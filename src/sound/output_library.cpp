/*
 * Opens the sound output library once per process and hands out its two entry points. Library()
 * does the work under std::call_once: it picks the path with LibraryPath, loads it with dlopen and
 * resolves both symbols. The outcome, including any error text, stays in a function-local static
 * that later calls read without further locking.
 */
#include "sound/output_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

namespace {

struct OutputLibrary {
    decltype(&VorkalinMakeSystemOutput) make = nullptr;
    decltype(&VorkalinOutputVersion) version = nullptr;
    std::string error;
};

// The build's copy for a program of the build (tests, a program run from the build folder),
// else the installed one.
std::string LibraryPath() {
    const std::string build = VORKALIN_BUILD_DIR "/";
    char exe[PATH_MAX];
    // If realpath fails, or the executable's resolved path does not start with the build folder
    // plus its slash, the installed copy is chosen. The slash keeps a sibling folder whose name
    // only begins with the build folder's name from matching.
    if (::realpath("/proc/self/exe", exe) != nullptr &&
        std::string(exe).compare(0, build.size(), build) == 0)
        return VORKALIN_OUTPUT_LIBRARY_BUILT;
    return VORKALIN_OUTPUT_LIBRARY_INSTALLED;
}

const OutputLibrary& Library() {
    static OutputLibrary library;
    static std::once_flag opened;
    std::call_once(opened, [] {
        const std::string path = LibraryPath();
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            // dlerror may give null, and the message then says unknown.
            library.error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown");
            return;
        }
        library.make = reinterpret_cast<decltype(&VorkalinMakeSystemOutput)>(
            ::dlsym(handle, "VorkalinMakeSystemOutput"));
        library.version = reinterpret_cast<decltype(&VorkalinOutputVersion)>(
            ::dlsym(handle, "VorkalinOutputVersion"));
        // It is both symbols or neither, so callers only ever test make for null.
        if (library.make == nullptr || library.version == nullptr) {
            library.make = nullptr;
            library.version = nullptr;
            library.error = path + " is not the program's sound output library";
        }
    });
    return library;
}

} // namespace

std::unique_ptr<AudioOutput> MakeSystemOutput(std::string& reason) {
    const OutputLibrary& library = Library();
    if (library.make == nullptr) {
        reason = library.error;
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(library.make());
}

std::string OutputVersionString() {
    const OutputLibrary& library = Library();
    return library.version != nullptr ? library.version() : std::string();
}
