#include "app/view_settings.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

namespace {

constexpr const char* kPatternVisibleKey = "PatternView/Visible";

} // namespace

std::string ViewSettingsPath(const std::string& valueLocation) {
    const std::size_t slash = valueLocation.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : valueLocation.substr(0, slash);
    return folder + "/" + kViewSettingsFile;
}

TViewSettings LoadViewSettings(const std::string& path) {
    TViewSettings settings;
    // Opening a FIFO or a device to read it could wait for ever or consume what is not ours.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxViewSettingsBytes)
        return settings;
    const QSettings ini(QFile::decodeName(path.c_str()), QSettings::IniFormat);
    settings.PatternVisible =
        ini.value(QLatin1String(kPatternVisibleKey), settings.PatternVisible).toBool();
    return settings;
}

FileWriteResult SaveViewSettings(const TViewSettings& settings, const std::string& path) {
    // The INI form QSettings reads; written here so that the file is replaced in one step.
    const std::string text = std::string("[PatternView]\nVisible=") +
                             (settings.PatternVisible ? "true" : "false") + "\n";
    return WriteFileAtomically(path, text, 0600);
}
