#pragma once

#include "app/lower_frame_window.h"

class TDiskDialog;

// The playlist window's frame: hosts the playlist dialog below the main frame, with keyboard
// navigation between its controls.
class TDiskFrameWindow : public TLowerFrameWindow {
    Q_OBJECT

public:
    TDiskFrameWindow(TDiskDialog* client, QWidget* owner);

    TDiskDialog* Dialog() const { return Dialog_; }

private:
    TDiskDialog* Dialog_;
};
