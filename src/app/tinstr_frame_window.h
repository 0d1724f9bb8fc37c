#pragma once

#include "app/lower_frame_window.h"

class TInstrDialog;

// The instruments window's frame: hosts the instruments dialog below the main frame (or below
// the playlist frame when that one is shown).
class TInstrFrameWindow : public TLowerFrameWindow {
    Q_OBJECT

public:
    TInstrFrameWindow(TInstrDialog* client, QWidget* owner);

    TInstrDialog* Dialog() const { return Dialog_; }

private:
    TInstrDialog* Dialog_;
};
