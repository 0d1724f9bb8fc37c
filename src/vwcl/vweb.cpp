/*
 * Opens an address by trying the conversation step first. It then uses xdg-open when the desktop
 * names an installed text/html handler, and otherwise the first existing program of the BROWSER
 * variable. All desktop queries and launches go through the TDesktopServices passed in.
 */
#include "vwcl/vweb.h"

#include "vwcl/desktop_services.h"

#include <cassert>

namespace {

constexpr char kServiceExplorer[] = "IEXPLORE";
constexpr char kWebPageType[] = "text/html";
constexpr char kOpener[] = "xdg-open";

} // namespace

VWebHyperLink::VWebHyperLink(TDesktopServices& desktop) : Desktop_(desktop) {}

int VWebHyperLink::OpenURL(const std::string& lpszURL, bool tryOther) {
    assert(!lpszURL.empty());
    // DdeOpenURL here returns only kNoConversation, so control always continues to the desktop
    // lookup.
    if (DdeOpenURL(lpszURL, kServiceExplorer, tryOther) == kOpened)
        return kOpened;
    std::string browser;
    if (!FindBrowser(browser)) {
        // No handler for web pages: plain window-manager desktops name their browser in BROWSER.
        std::vector<std::string> command = Desktop_.BrowserCommand(lpszURL);
        if (command.empty())
            return kNoBrowser;
        // The program is copied before it is erased, so the rest of the vector becomes the
        // argument list.
        const std::string program = command.front();
        command.erase(command.begin());
        return Desktop_.StartDetached(program, command) ? kOpened : kStartFailed;
    }
    // The id that FindBrowser found only decides which path is taken; xdg-open itself chooses the
    // handler.
    return Desktop_.StartDetached(kOpener, {lpszURL}) ? kOpened : kStartFailed;
}

int VWebHyperLink::DdeOpenURL([[maybe_unused]] const std::string& lpszURL,
                              [[maybe_unused]] const std::string& lpszServiceName,
                              bool /*tryOther*/) {
    assert(!lpszURL.empty() && !lpszServiceName.empty());
    return kNoConversation;
}

bool VWebHyperLink::FindBrowser(std::string& browser) {
    browser.clear();
    std::string id = Desktop_.DefaultApplication(kWebPageType);
    if (id.empty() || !Desktop_.ApplicationExists(id))
        return false;
    browser = std::move(id);
    return true;
}
