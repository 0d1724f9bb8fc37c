#pragma once

#include "ui/tray_icon.h"

#include <QString>

// A tray icon that shows nothing: it keeps what the program last asked it to show, so a test
// reads the image and tip a user would see. Tips are kept cut, as a real tray shows them.
class FakeTrayIcon : public TrayIcon {
public:
    // Whether TrayAddIcon succeeds and IsAvailable answers true.
    bool Available = true;

    // The icon is in the tray (added and not deleted since).
    bool Shown = false;
    int AddCount = 0;
    int DeleteCount = 0;
    Image CurrentImage = Image::Nothing;
    QString Tip;

    bool TrayAddIcon(Image image, const QString& tip) override {
        ++AddCount;
        Shown = Available;
        CurrentImage = image;
        Tip = CutTip(tip);
        return Available;
    }
    void TrayDeleteIcon() override {
        ++DeleteCount;
        Shown = false;
    }
    void TraySetTip(const QString& tip) override { Tip = CutTip(tip); }
    void TraySetIcon(Image image) override { CurrentImage = image; }
    bool IsAvailable() const override { return Available; }
};
