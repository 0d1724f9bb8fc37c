#pragma once

class QString;
struct TBinaryConfig;

// What the main dialog asks of the frame window that hosts it and the lower frames.
//
// The dialogs know the frame only through this interface; the application shell implements it
// and sets MainFrame while its frame exists. User-interface thread only.
class TMainFrame {
public:
    // Docks, shows or hides the lower frames by the settings' DiskVisible and InstrVisible (or
    // hides the minimised main frame in the tray).
    virtual void PlaceChildFrames() = 0;
    // Shows the main frame, brings it to the front and restores it from the minimised state.
    virtual void ShowApp() = 0;
    // Raises the main frame and makes it the active window when it is shown and not minimised;
    // otherwise does nothing (a frame hidden in the tray or minimised stays so).
    virtual void BringToFront() = 0;
    // Shows the main frame minimised when it is hidden in the tray but the tray has gone away,
    // so it can always come back; otherwise does nothing. Called on every tick.
    virtual void KeepReachable() = 0;
    // Whether the main frame is hidden in the tray (minimised there and not shown since).
    virtual bool IsHiddenInTray() const = 0;
    // Sets the check marks of the mode and window items in the frame's menus from `config`.
    virtual void CheckMenuItems(const TBinaryConfig& config) = 0;
    // Replaces the main frame's caption.
    virtual void SetCaption(const QString& caption) = 0;
    // Whether the pattern frame is to be shown, which the frame keeps itself (the settings value
    // has no field for it). A frame without one never shows it (these defaults).
    virtual bool PatternVisible() const { return false; }
    virtual void SetPatternVisible(bool visible) { (void)visible; }

protected:
    ~TMainFrame() = default;
};

// The one main frame, or null.
extern TMainFrame* MainFrame;
