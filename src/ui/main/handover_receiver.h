#pragma once

#include "platform/handover_section.h"
#include "ui/sliced_work.h"

#include <QObject>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

// The running instance's end of the single-instance hand-over.
//
// Create makes the section (a failure is said in "Error" boxes owned by the main dialog, and the
// program runs on). Poll, the first step of every tick, looks at the section without mapping it:
// a pending list is copied out (at most kMaxNames names; the rest are dropped with a line on
// standard error) and its flag cleared at once, so the next sender may write while this one's
// files are being added; then the main frame comes to the front. Only absolute names are taken.
// A section found cut short or otherwise damaged is closed before its "Error" box shows, so the
// ticks that run under the box add no box of their own; a section that is missing, damaged or
// was replaced at its path is made again at the next tick, without a box.
//
// The names are added in the order they came, in slices of at most kSliceMs between which the
// event loop runs, so a long list never freezes the window; the wait cursor shows until the last
// slice. Names still waiting when the window goes are added by Close, so none is lost.
//
// User-interface thread only.
class THandOverReceiver : public QObject {
public:
    static constexpr std::size_t kMaxNames = 100000;
    static constexpr int kSliceMs = 15;

    // `addFile` adds one handed-over file to the playlist; `bringToFront` raises the main frame;
    // `showError` shows an "Error" box with the given text.
    THandOverReceiver(std::function<void(const std::string&)> addFile,
                      std::function<void()> bringToFront,
                      std::function<void(const char*)> showError,
                      std::string sectionPath = HandOverSection::DefaultPath());

    void Create();
    void Poll();
    // Adds the names still waiting, removes the section file and closes it.
    void Close();

    // How many handed-over names wait to be added.
    std::size_t Waiting() const { return Backlog_.size(); }

private:
    void AddNext();
    void CloseSection();

    std::function<void(const std::string&)> AddFile_;
    std::function<void()> BringToFront_;
    std::function<void(const char*)> ShowError_;
    HandOverSection Section_;
    std::deque<std::string> Backlog_;
    TSlicedWork Slices_;
    bool Closed_ = false;
};
