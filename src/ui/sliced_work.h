#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Work done one piece at a time in slices of at most a few milliseconds, with the event loop
// running between them, so a long job never freezes the window: the wait cursor shows from the
// first slice that leaves work over until the last piece is done.
//
// `pending` tells whether a piece is left; `doOne` does the next one. A box shown by `doOne` runs
// the event loop; a slice that would start meanwhile does nothing, and the slice under way goes on
// after the box. User-interface thread only; needs a QApplication.
class TSlicedWork : public QObject {
public:
    TSlicedWork(int sliceMs, std::function<bool()> pending, std::function<void()> doOne);
    // Takes the wait cursor back if it is still shown.
    ~TSlicedWork() override;

    // Does one slice now and, while work is left, the next ones from the event loop.
    void Run();
    // Does every piece left at once.
    void Finish();
    // Stops without doing the pieces left (the caller drops them).
    void Stop();

private:
    void ShowWaitCursor(bool shown);

    int SliceMs_;
    std::function<bool()> Pending_;
    std::function<void()> DoOne_;
    QTimer Next_;
    bool Running_ = false;
    bool WaitCursor_ = false;
};
