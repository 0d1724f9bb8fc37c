// The module formats libopenmpt plays, as file name extensions.

#include "sound/guarded.h"
#include "sound/openmpt_sound_library.h"

#include <algorithm>

std::vector<std::string> OpenMptSoundLibrary::GetSupportedExtensions() {
    return Guarded(
        [] {
            std::vector<std::string> extensions;
            // Each name is copied so it can be edited: one leading dot is dropped and only ASCII A
            // to Z is lowered, by hand and whatever the locale, so ".XM" becomes "xm".
            for (std::string extension : openmpt::get_supported_extensions()) {
                if (!extension.empty() && extension.front() == '.')
                    extension.erase(0, 1);
                std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
                    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                });
                // Skips names left empty and names already kept, so "IT" and "it" give one entry,
                // in the order libopenmpt first lists them.
                if (!extension.empty() &&
                    std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                    extensions.push_back(std::move(extension));
            }
            return extensions;
        },
        std::vector<std::string>{"mod", "s3m", "xm"});
}
