#include "vwcl/vweb.h"

#include "vwcl/desktop_services.h"

#include "platform/ascii_case.h"

#include <cassert>

namespace {

constexpr char kServiceExplorer[] = "IEXPLORE";
constexpr char kServiceNetscape[] = "NETSCAPE";
constexpr char kNetscapeMarker[] = "NETSCAPE.EXE";
constexpr char kWebPageType[] = "text/html";
constexpr char kOpener[] = "xdg-open";

} // namespace

VWebHyperLink::VWebHyperLink(TDesktopServices& desktop) : Desktop_(desktop) {}

int VWebHyperLink::OpenURL(const std::string& lpszURL, bool tryOther) {
    assert(!lpszURL.empty());
    std::string browser;
    std::string service = kServiceExplorer;
    if (FindBrowser(browser)) {
        if (AsciiUpper(browser).find(kNetscapeMarker) != std::string::npos)
            service = kServiceNetscape;
    }

    const int result = DdeOpenURL(lpszURL, service, tryOther);
    if (result != kNoConversation)
        return result;

    if (browser.empty() && !FindBrowser(browser))
        return kNoBrowser;
    return Desktop_.StartDetached(kOpener, {lpszURL}) ? kOpened : kStartFailed;
}

int VWebHyperLink::DdeOpenURL(const std::string& lpszURL, const std::string& lpszServiceName,
                              bool tryOther) {
    assert(!lpszURL.empty() && !lpszServiceName.empty());
    int result = kNoConversation;
    if (result == kNoConversation && tryOther) {
        const bool explorer = EqualIgnoringAsciiCase(lpszServiceName, kServiceExplorer);
        result = DdeOpenURL(lpszURL, explorer ? kServiceNetscape : kServiceExplorer, false);
    }
    return result;
}

bool VWebHyperLink::FindBrowser(std::string& browser) {
    browser.clear();
    std::string id = Desktop_.DefaultApplication(kWebPageType);
    if (id.empty() || !Desktop_.ApplicationExists(id))
        return false;
    browser = std::move(id);
    return true;
}
