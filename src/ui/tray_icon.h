#pragma once

#include <QPoint>
#include <QString>

#include <functional>

// The program's icon in the desktop's notification area (the system tray).
//
// The main dialog owns one such icon. Its image shows whether a module plays, is loaded or is
// absent; its tip carries a short position text. The real implementation sits on
// QSystemTrayIcon; tests use a recording fake. All calls come from the user-interface thread.
class TrayIcon {
public:
    enum class Image { Play, Small, Nothing }; // ICO_PLAY, ICO_SMALL, ICO_NOTHING

    // The tip's capacity in characters; longer tips are cut to their first 63 characters.
    static constexpr int kTipCapacity = 63;

    virtual ~TrayIcon() = default;

    // Shows the icon with an image and a tip. Returns false when no tray can show it.
    virtual bool TrayAddIcon(Image image, const QString& tip) = 0;
    // Removes the icon.
    virtual void TrayDeleteIcon() = 0;
    // Replaces the tip (cut to kTipCapacity characters).
    virtual void TraySetTip(const QString& tip) = 0;
    // Replaces the image.
    virtual void TraySetIcon(Image image) = 0;
    // Whether the desktop offers a tray that shows the icon right now.
    virtual bool IsAvailable() const = 0;

    // Called on a left double-click (or, on hosts that never report one, the activation click).
    std::function<void()> OnDoubleClick;
    // Called when the right button is released over the icon, with the cursor's screen position.
    std::function<void(QPoint)> OnContextMenu;

    // The first kTipCapacity characters of `tip`, one fewer when the cut would split a character
    // made of two UTF-16 units.
    static QString CutTip(const QString& tip) {
        QString cut = tip.left(kTipCapacity);
        if (cut.size() < tip.size() && !cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
        return cut;
    }
};
