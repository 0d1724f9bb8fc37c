#pragma once

#include <string>

class TDesktopServices;

// Opens a web or mail address in the user's web browser. One object serves one click of a link
// and is destroyed right after it.
//
// The desktop has no browser conversation to join, so the conversation step always reports that
// none could be set up; the address then goes to `xdg-open`, provided the desktop names an
// installed application for web pages (text/html), or else to the first existing program of the
// BROWSER variable. Nothing is shown to the user and no file is created. User-interface thread
// only.
class VWebHyperLink {
public:
    // The results of OpenURL and DdeOpenURL.
    static constexpr int kOpened = 0;         // opened (by a conversation or a started program)
    static constexpr int kStartFailed = 1;    // the opening program could not be started
    static constexpr int kNoConversation = 2; // no browser conversation could be set up
    static constexpr int kNoBrowser = 3;      // no browser found

    explicit VWebHyperLink(TDesktopServices& desktop);
    VWebHyperLink(const VWebHyperLink&) = delete;
    VWebHyperLink& operator=(const VWebHyperLink&) = delete;

    // Opens the non-empty address `lpszURL`: first through a conversation with a running
    // browser (with `tryOther`, through both browser services), otherwise by starting the
    // opener with the address, or, where the desktop names no browser, the BROWSER variable's
    // program. Returns kOpened, kStartFailed or kNoBrowser.
    int OpenURL(const std::string& lpszURL, bool tryOther);
    // The conversation step: asks a running browser offering the service `lpszServiceName` to
    // open `lpszURL` (with `tryOther`, the other service too). The desktop offers no such
    // conversation, so it always returns kNoConversation. Both strings must be non-empty.
    int DdeOpenURL(const std::string& lpszURL, const std::string& lpszServiceName, bool tryOther);
    // Sets `browser` to the desktop-file id of the application that the desktop associates with
    // web pages, and returns true, when there is one and it is installed; otherwise clears
    // `browser` and returns false.
    bool FindBrowser(std::string& browser);

private:
    TDesktopServices& Desktop_;
};
