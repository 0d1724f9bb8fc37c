#pragma once

#include <string>
#include <vector>

// The desktop's services that the program uses to open web addresses, mail links and its help
// page: which application handles a type of document, whether that application is installed,
// and starting a program or opening a file. The system's implementation asks the freedesktop.org
// tools; tests put a fake in its place. User-interface thread only.
class TDesktopServices {
public:
    virtual ~TDesktopServices() = default;

    // The desktop-file id (for example "firefox.desktop") of the default application for
    // `mimeType`, or an empty string when the desktop names none or does not answer in time.
    virtual std::string DefaultApplication(const std::string& mimeType) = 0;
    // Whether a desktop file with the id `desktopId` lies in one of the applications folders.
    virtual bool ApplicationExists(const std::string& desktopId) = 0;
    // Starts `program` (looked up in PATH) with `arguments`, each passed as it is, without a
    // shell, and does not wait for it. True when the program started.
    virtual bool StartDetached(const std::string& program,
                               const std::vector<std::string>& arguments) = 0;
    // Opens the local file `path` with the desktop's default application for its type. True
    // when the desktop took it over.
    virtual bool OpenFile(const std::string& path) = 0;
    // The command line that opens `address` by the BROWSER variable (see
    // BrowserVariableCommand); empty when it is unset or names no existing program.
    virtual std::vector<std::string> BrowserCommand(const std::string& address) = 0;
};

// The services of the freedesktop.org desktop: `xdg-mime query default` (stopped after a time
// limit), the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS (with their defaults),
// detached processes, and Qt's desktop services for files.
class XdgDesktopServices final : public TDesktopServices {
public:
    // `mimeTool` is the program asked for the default application; it is given at most
    // `timeLimitMs` milliseconds to start and answer.
    explicit XdgDesktopServices(std::string mimeTool = "xdg-mime", int timeLimitMs = 3000);

    std::string DefaultApplication(const std::string& mimeType) override;
    bool ApplicationExists(const std::string& desktopId) override;
    bool StartDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
    bool OpenFile(const std::string& path) override;
    std::vector<std::string> BrowserCommand(const std::string& address) override;

private:
    std::string MimeTool_;
    int TimeLimitMs_;
};

// The program's one XdgDesktopServices object.
TDesktopServices& SystemDesktopServices();
