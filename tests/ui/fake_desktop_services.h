#pragma once

#include "vwcl/browser_variable.h"
#include "vwcl/desktop_services.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// Desktop services that open nothing: they answer as the test scripted them and keep what the
// program asked them to start or open.
class FakeDesktopServices : public TDesktopServices {
public:
    // The default application for each type; types not listed have none.
    std::vector<std::pair<std::string, std::string>> Defaults;
    // The desktop-file ids that count as installed.
    std::set<std::string> Installed;
    // Whether StartDetached and OpenFile succeed.
    bool StartSucceeds = true;
    bool OpenSucceeds = true;

    // The BROWSER variable's value, and the programs that exist for it.
    std::string Browser;
    std::set<std::string> Programs;

    // Every program started, with its arguments; every file opened.
    std::vector<std::vector<std::string>> Started;
    std::vector<std::string> Opened;

    // A browser for web pages that is installed.
    void InstallBrowser(const std::string& id = "web-browser.desktop") {
        Defaults.emplace_back("text/html", id);
        Installed.insert(id);
    }

    std::string DefaultApplication(const std::string& mimeType) override {
        for (const auto& [type, id] : Defaults)
            if (type == mimeType)
                return id;
        return {};
    }
    bool ApplicationExists(const std::string& desktopId) override {
        return Installed.count(desktopId) != 0;
    }
    bool StartDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        std::vector<std::string> call{program};
        call.insert(call.end(), arguments.begin(), arguments.end());
        Started.push_back(call);
        return StartSucceeds;
    }
    bool OpenFile(const std::string& path) override {
        Opened.push_back(path);
        return OpenSucceeds;
    }
    std::vector<std::string> BrowserCommand(const std::string& address) override {
        return BrowserVariableCommand(Browser, address, [this](const std::string& program) {
            return Programs.count(program) != 0;
        });
    }
};
