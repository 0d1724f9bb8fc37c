#pragma once

#include "app/lower_frame_window.h"

class TPatternView;

// The pattern window's frame: hosts the pattern view below the main frame's other lower frames.
// The view fills the frame's width, whatever width the main frame docks it at.
class TPatternFrameWindow : public TLowerFrameWindow {
    Q_OBJECT

public:
    TPatternFrameWindow(TPatternView* client, QWidget* owner);

    TPatternView* View() const { return View_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TPatternView* View_;
};
