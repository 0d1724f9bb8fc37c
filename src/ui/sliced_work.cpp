/*
 * Runs work in slices from a single-shot, zero-interval timer: Run does pieces until SliceMs_ have
 * elapsed or none remain, and rearms the timer while work is left; Finish does all the rest at
 * once, and Stop drops it.
 */
#include "ui/sliced_work.h"

#include <QApplication>
#include <QElapsedTimer>

TSlicedWork::TSlicedWork(int sliceMs, std::function<bool()> pending, std::function<void()> doOne)
    : SliceMs_(sliceMs), Pending_(std::move(pending)), DoOne_(std::move(doOne)) {
    Next_.setSingleShot(true);
    Next_.setInterval(0);
    connect(&Next_, &QTimer::timeout, this, &TSlicedWork::Run);
}

TSlicedWork::~TSlicedWork() {
    ShowWaitCursor(false);
}

void TSlicedWork::Run() {
    // DoOne_ can run a nested event loop, and the timer may fire inside it; this call then returns
    // at once and the outer slice goes on.
    if (Running_)
        return;
    Running_ = true;
    QElapsedTimer clock;
    clock.start();
    while (Pending_() && clock.elapsed() < SliceMs_)
        DoOne_();
    Running_ = false;
    const bool left = Pending_();
    ShowWaitCursor(left);
    if (left)
        Next_.start();
}

void TSlicedWork::Finish() {
    Next_.stop();
    while (Pending_())
        DoOne_();
    ShowWaitCursor(false);
}

void TSlicedWork::Stop() {
    Next_.stop();
    ShowWaitCursor(false);
}

void TSlicedWork::ShowWaitCursor(bool shown) {
    // Keeps the override-cursor calls paired, since each restore undoes exactly one set.
    if (shown == WaitCursor_)
        return;
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    WaitCursor_ = shown;
}
